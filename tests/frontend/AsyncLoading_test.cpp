#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/AsyncLoading.h"
#include "frontend/LoadingData.h"
#include "platform/presentation/UI.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

struct LoaderParts {
  Ref<AsyncLoading> loader;
  Ref<GameObject> screen;
  Ref<Image> bar;
  Ref<CanvasGroup> group;
};

// The loader on a root object; the loading screen (canvas group, bar) below it,
// authored active as a scene would have it.
LoaderParts MakeLoader(World& w) {
  World::Setup setup(w);
  auto& root = w.CreateGameObject("Loader");
  auto& screen = w.CreateGameObject("LoadingScreen", &root.transform());
  auto& group = screen.AddComponent<CanvasGroup>();
  auto& bar = w.CreateGameObject("Bar", &screen.transform()).AddComponent<Image>();
  auto& loader = root.AddComponent<AsyncLoading>([&](AsyncLoading& l) {
    l.loadingScreen = screen;
    l.fillImage = bar;
    l.canvasGroup = group;
  });
  return {loader, screen, bar, group};
}

// One frame as seen at its end.
struct FrameState {
  float real;
  std::string scene;
  float alpha;
  float fill;
  bool screenActive;
  std::size_t sequences;  // sequences still running
};

class AsyncLoadingTest : public robo::test::WorldFixture {
 protected:
  AsyncLoadingTest() { Build(5); }

  void Build(int asyncLoadFrames) {
    Reset(1, asyncLoadFrames);
    built.clear();
    trace.clear();
    world().SetBuildList(BuildList{
        {"Start",
         [this](World& w) {
           built.push_back("Start");
           parts = MakeLoader(w);
           w.CreateGameObject("StartMarker");
         }},
        {"MainMenu",
         [this](World& w) {
           built.push_back("MainMenu");
           if (menuBringsALoader) duplicate = MakeLoader(w);
           w.CreateGameObject("MenuMarker");
         }},
        {"GamePlay",
         [this](World& w) {
           built.push_back("GamePlay");
           w.CreateGameObject("LevelMarker");
         }},
    });
    world().LoadScene(0);
    world().AddFrameHook(FramePhase::EndOfFrame, [this] { trace.push_back(Now()); });
  }

  FrameState Now() {
    return {world().time().unscaledTime(), world().activeScene().name, parts.group->alpha(), parts.bar->fillAmount(),
            parts.screen->activeSelf(), world().sequences().RunningCount()};
  }

  void Request(const std::string& scene) {
    LoadingData::sceneName = scene;
    AsyncLoading::_instance->LoadScene();
  }

  // Real time of the first frame (from `from`) whose end state passes `pred`; -1 if none.
  template <class Pred>
  float FirstTime(Pred pred, std::size_t from = 0) const {
    for (std::size_t i = from; i < trace.size(); ++i)
      if (pred(trace[i])) return trace[i].real;
    return -1.0f;
  }

  bool menuBringsALoader = false;
  LoaderParts parts;
  LoaderParts duplicate;
  std::vector<std::string> built;
  std::vector<FrameState> trace;
};

TEST_F(AsyncLoadingTest, CreationKeepsTheFirstLoaderAndHidesItsScreen) {
  EXPECT_EQ(AsyncLoading::_instance, parts.loader);
  EXPECT_FALSE(parts.screen->activeSelf());
  EXPECT_EQ(parts.loader->gameObject().residence(), Residence::Persistent);
}

TEST_F(AsyncLoadingTest, SwitchCoversWaitsLoadsWithTheBarThenFadesOut) {
  parts.bar->SetFillAmount(0.0f);
  Request("MainMenu");
  EXPECT_FLOAT_EQ(parts.group->alpha(), 1.0f);
  EXPECT_TRUE(parts.screen->activeSelf());

  AdvanceSeconds(6.0f);

  // One real second passes before the load starts.
  float loadStart = FirstTime([](const FrameState& f) { return f.fill > 0.0f; });
  EXPECT_NEAR(loadStart, 1.1f, 1e-4f);  // progress is first non-zero the frame after the load begins
  for (const FrameState& f : trace) {
    if (f.real < 1.0f - 1e-4f) {
      EXPECT_EQ(f.scene, "Start");
    }
  }

  // The bar follows progress / 0.99 and stops at 0.9 / 0.99; it is never driven to 1.
  float lastFill = 0.0f;
  for (const FrameState& f : trace) {
    EXPECT_GE(f.fill, lastFill);
    lastFill = f.fill;
  }
  EXPECT_FLOAT_EQ(lastFill, 0.9f / 0.99f);

  // The scene is replaced while the screen is opaque; the loader and its screen survive.
  float switched = FirstTime([](const FrameState& f) { return f.scene == "MainMenu"; });
  ASSERT_GT(switched, 0.0f);
  EXPECT_EQ(built, (std::vector<std::string>{"Start", "MainMenu"}));
  EXPECT_EQ(world().Find("StartMarker"), nullptr);
  EXPECT_NE(world().Find("MenuMarker"), nullptr);
  EXPECT_TRUE(parts.loader);
  EXPECT_EQ(AsyncLoading::_instance, parts.loader);

  // The fade starts the frame after the switch and runs one scaled second, linearly.
  float fadeStart = FirstTime([](const FrameState& f) { return f.alpha < 1.0f; });
  EXPECT_NEAR(fadeStart - switched, 0.2f, 1e-4f);  // first frame at alpha 0.9
  float hidden = FirstTime([](const FrameState& f) { return !f.screenActive; }, 1);
  EXPECT_NEAR(hidden - (fadeStart - 0.1f), 1.0f, 0.1f + 1e-4f);
  for (const FrameState& f : trace) {
    if (f.real > fadeStart - 1e-4f && f.real < hidden - 1e-4f) {
      EXPECT_NEAR(f.alpha, 1.0f - (f.real - (fadeStart - 0.1f)), 1e-4f);
    }
  }
  EXPECT_FLOAT_EQ(parts.group->alpha(), 0.0f);
  EXPECT_FALSE(parts.screen->activeSelf());
  EXPECT_EQ(world().sequences().RunningCount(), 0u);
}

TEST_F(AsyncLoadingTest, ALoadDoneAtTheFirstCheckLeavesTheBarAlone) {
  Build(0);  // the engine completes the load inside the request
  parts.bar->SetFillAmount(0.25f);
  Request("GamePlay");
  AdvanceSeconds(3.0f);
  float switched = FirstTime([](const FrameState& f) { return f.scene == "GamePlay"; });
  EXPECT_NEAR(switched, 1.0f, 1e-4f);
  for (const FrameState& f : trace) EXPECT_FLOAT_EQ(f.fill, 0.25f);
  // The fade began in the switch frame.
  EXPECT_NEAR(FirstTime([](const FrameState& f) { return f.alpha < 1.0f; }), 1.1f, 1e-4f);
  EXPECT_FALSE(parts.screen->activeSelf());
}

TEST_F(AsyncLoadingTest, WithTimeScaleZeroTheLoadCompletesButTheFadeHolds) {
  world().time().timeScale = 0.0f;
  Request("MainMenu");
  AdvanceSeconds(5.0f);
  EXPECT_EQ(world().activeScene().name, "MainMenu");
  for (const FrameState& f : trace) EXPECT_FLOAT_EQ(f.alpha, 1.0f);
  EXPECT_TRUE(parts.screen->activeSelf());

  world().time().timeScale = 1.0f;  // as the menu does when its scene starts
  std::size_t resumed = trace.size();
  AdvanceSeconds(1.2f);
  float hidden = FirstTime([](const FrameState& f) { return !f.screenActive; }, resumed);
  EXPECT_NEAR(hidden - 5.0f, 1.0f, 0.1f + 1e-4f);
  EXPECT_FLOAT_EQ(parts.group->alpha(), 0.0f);
}

TEST_F(AsyncLoadingTest, ADuplicateInTheNewSceneRemovesItselfWhileTheFirstGoesOn) {
  menuBringsALoader = true;
  Request("MainMenu");
  AdvanceSeconds(1.8f);  // loaded, fading
  ASSERT_EQ(world().activeScene().name, "MainMenu");
  EXPECT_FALSE(duplicate.loader);  // destroyed at the end of its first frame
  EXPECT_EQ(AsyncLoading::_instance, parts.loader);
  EXPECT_LT(parts.group->alpha(), 1.0f);

  AdvanceSeconds(1.5f);
  EXPECT_FALSE(parts.screen->activeSelf());
  EXPECT_FLOAT_EQ(parts.group->alpha(), 0.0f);

  // The survivor keeps serving switches.
  Request("GamePlay");
  AdvanceSeconds(3.0f);
  EXPECT_EQ(world().activeScene().name, "GamePlay");
  EXPECT_FALSE(parts.screen->activeSelf());
}

TEST_F(AsyncLoadingTest, ADuplicateDeactivatesItsOwnScreenWhenCreated) {
  menuBringsALoader = true;
  world().LoadScene("MainMenu");  // outside a frame: at once, the duplicate not yet destroyed
  ASSERT_TRUE(duplicate.loader);
  EXPECT_FALSE(duplicate.screen->activeSelf());
  EXPECT_EQ(AsyncLoading::_instance, parts.loader);
}

TEST_F(AsyncLoadingTest, ASecondRequestDuringASwitchRunsASecondLoadWithItsOwnFade) {
  struct Case {
    const char* when;
    float secondAt;
  };
  for (Case c : {Case{"during the wait", 0.5f}, Case{"during the fade", 2.0f}}) {
    SCOPED_TRACE(c.when);
    Build(5);
    Request("MainMenu");
    AdvanceSeconds(c.secondAt);
    Request("GamePlay");
    EXPECT_FLOAT_EQ(parts.group->alpha(), 1.0f);
    EXPECT_TRUE(parts.screen->activeSelf());

    AdvanceSeconds(6.0f);
    EXPECT_EQ(built, (std::vector<std::string>{"Start", "MainMenu", "GamePlay"}));
    EXPECT_EQ(world().activeScene().name, "GamePlay");
    // The second load ends with a fade of its own, one scaled second after its switch
    // (during the fade, the first fade has already hidden the screen by then).
    float second = FirstTime([](const FrameState& f) { return f.scene == "GamePlay"; });
    float done = FirstTime([](const FrameState& f) { return f.sequences == 0; }, 1);
    EXPECT_NEAR(done - second, 1.1f, 0.1f + 1e-4f);
    EXPECT_FLOAT_EQ(parts.group->alpha(), 0.0f);
    EXPECT_FALSE(parts.screen->activeSelf());
    EXPECT_EQ(world().sequences().RunningCount(), 0u);
  }
}

TEST_F(AsyncLoadingTest, ANameNotInTheBuildTakesTheScreenDownAndKeepsTheScene) {
  for (const char* name : {"Nowhere", "mainmenu", ""}) {
    SCOPED_TRACE(name);
    Build(5);
    Request(name);
    AdvanceSeconds(0.9f);
    EXPECT_TRUE(parts.screen->activeSelf());
    AdvanceSeconds(0.1f);
    EXPECT_TRUE(log().Contains(LogLevel::Error, "Scene '" + std::string(name) +
                                                    "' couldn't be loaded because it has not been added to the build list"));
    EXPECT_FALSE(parts.screen->activeSelf());
    EXPECT_FLOAT_EQ(parts.group->alpha(), 0.0f);
    EXPECT_EQ(world().activeScene().name, "Start");
    EXPECT_NE(world().Find("StartMarker"), nullptr);
    EXPECT_EQ(world().sequences().RunningCount(), 0u);

    // Still usable.
    Request("MainMenu");
    AdvanceSeconds(4.0f);
    EXPECT_EQ(world().activeScene().name, "MainMenu");
    EXPECT_FALSE(parts.screen->activeSelf());
  }
}

TEST_F(AsyncLoadingTest, StaticsResetWithTheWorld) {
  LoadingData::sceneName = "GamePlay";
  Reset();
  EXPECT_TRUE(LoadingData::sceneName.empty());
  EXPECT_FALSE(AsyncLoading::_instance);
}

}  // namespace
