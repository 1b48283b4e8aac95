// Build list, scene replacement, asynchronous loads, and finding objects.

#include <gtest/gtest.h>

#include "support/Recorder.h"
#include "support/WorldFixture.h"

using namespace platform;
using robo::test::Recorder;

namespace {

// Covers loading scenes by index, by name and over several frames, along with looking up objects
// and holding references to them. UseScenes registers three scenes, and Populate fills each with a
// root and a recorded child whose names carry the scene's prefix. A load therefore shows up both
// in the active scene's name and in the list of calls. The later tests leave the build list alone
// and make their objects directly.
class SceneTest : public robo::test::WorldFixture {
 protected:
  std::vector<std::string> calls;

  void UseScenes() {
    // A scene's index is its position here: Startup 0, MainMenu 1, GamePlay 2. The callbacks
    // capture the fixture, because Populate hands out its list.
    BuildList list;
    list.Add({"Startup", [this](World& w) { Populate(w, "s"); }});
    list.Add({"MainMenu", [this](World& w) { Populate(w, "m"); }});
    list.Add({"GamePlay", [this](World& w) { Populate(w, "g"); }});
    world().SetBuildList(list);
  }
  void Populate(World& w, const std::string& prefix) {
    auto& root = w.CreateGameObject(prefix + "-root");
    auto& child = w.CreateGameObject(prefix + "-child", &root.transform());
    child.tag = "Enemy";
    // No label is set; the expected calls show the object's name in its place. The root has no
    // recorder, so a scene adds only its child's calls.
    child.AddComponent<Recorder>([&](Recorder& r) {
      r.out = &calls;
      r.recordUpdates = false;
    });
  }
};

TEST_F(SceneTest, LoadByIndexReplacesTheSceneButKeepsPersistentObjects) {
  UseScenes();
  world().LoadScene(0);
  auto& keeper = world().CreateGameObject("keeper");
  world().DontDestroyOnLoad(keeper);
  // Taken as a handle because the load destroys the object, after which a raw pointer could not be
  // tested.
  Ref<GameObject> oldChild(world().Find("s-child"));
  ASSERT_TRUE(oldChild);
  calls.clear();

  world().LoadScene(2);
  EXPECT_EQ(world().activeScene().buildIndex, 2);
  EXPECT_EQ(world().activeScene().name, "GamePlay");
  EXPECT_FALSE(oldChild);
  EXPECT_NE(world().Find("keeper"), nullptr);
  // The old scene is taken down completely before the new one is created.
  EXPECT_EQ(calls, (std::vector<std::string>{"s-child.OnDisable", "s-child.OnDestroy", "g-child.Awake",
                                             "g-child.OnEnable"}));
}

TEST_F(SceneTest, LoadRequestedInsideAFrameHappensAtTheEndOfThatFrame) {
  UseScenes();
  world().LoadScene(0);
  struct Loader : Behaviour<Loader> {
    // Requested from inside a running pass, which is why the switch waits for the end of the
    // frame. The component sits on a persistent object and so survives the load it asks for.
    void Update() override { world().LoadScene("MainMenu"); }
  };
  auto& keeper = world().CreateGameObject("keeper");
  world().DontDestroyOnLoad(keeper);
  keeper.AddComponent<Loader>();
  Step();
  EXPECT_EQ(world().activeScene().name, "MainMenu");
}

TEST_F(SceneTest, UnknownSceneIsAnErrorAndChangesNothing) {
  UseScenes();
  world().LoadScene(1);
  // Index 7 lies past the three registered scenes. This and the two unknown names below account
  // for the three errors.
  world().LoadScene(7);
  world().LoadScene("Nowhere");
  EXPECT_EQ(world().LoadSceneAsync("Nowhere"), nullptr);
  EXPECT_EQ(world().activeScene().name, "MainMenu");
  EXPECT_EQ(log().CountLevel(LogLevel::Error), 3u);
}

TEST_F(SceneTest, AsyncLoadReportsProgressUpToNinetyPercentThenCompletesInALaterFrame) {
  // Comes before UseScenes because Reset starts a new world, and the build list is set on the
  // world.
  Reset(1, /*asyncLoadFrames=*/3);
  UseScenes();
  world().LoadScene(1);
  auto op = world().LoadSceneAsync("GamePlay");
  ASSERT_NE(op, nullptr);
  std::vector<float> progress;
  while (!op->isDone()) {
    EXPECT_EQ(world().activeScene().name, "MainMenu");
    // Sampled before each Step, so the first value is that of the request itself.
    progress.push_back(op->progress());
    Step();
  }
  EXPECT_EQ(world().activeScene().name, "GamePlay");
  EXPECT_EQ(op->progress(), 1.0f);
  // The samples are the start, the frames in between and the 0.9 at which loading is held; the
  // fourth Step then swaps the scene.
  ASSERT_EQ(progress.size(), 4u);
  EXPECT_FLOAT_EQ(progress[0], 0.0f);
  EXPECT_FLOAT_EQ(progress[3], 0.9f);
  for (float p : progress) EXPECT_LE(p, 0.9f);
}

TEST_F(SceneTest, AsyncLoadsRequestedTogetherCompleteOneAfterAnother) {
  Reset(1, 2);
  UseScenes();
  world().LoadScene(0);
  auto first = world().LoadSceneAsync("MainMenu");
  auto second = world().LoadSceneAsync("GamePlay");
  int loadsBefore = world().sceneLoadCount();
  while (!second->isDone()) Step();
  EXPECT_TRUE(first->isDone());
  // Two more loads show that the first scene was really loaded and not skipped in favour of the
  // second.
  EXPECT_EQ(world().sceneLoadCount(), loadsBefore + 2);
  EXPECT_EQ(world().activeScene().name, "GamePlay");
}

TEST_F(SceneTest, FindByNamePathAndTagSeesOnlyActiveObjects) {
  auto& a = world().CreateGameObject("A");
  auto& b = world().CreateGameObject("B", &a.transform());
  auto& c = world().CreateGameObject("C", &b.transform());
  auto& other = world().CreateGameObject("C");
  c.tag = "Player";
  other.tag = "Player";
  // Two objects are called "C"; the one created first is returned.
  EXPECT_EQ(world().Find("C"), &c);
  EXPECT_EQ(world().Find("A/B/C"), &c);
  // A path without a leading slash may begin at any depth, while a leading slash ties it to a
  // root.
  EXPECT_EQ(world().Find("B/C"), &c);
  EXPECT_EQ(world().Find("/B/C"), nullptr);  // B is not a root
  EXPECT_EQ(world().Find("/A/B"), &b);
  EXPECT_EQ(world().Find("X/C"), nullptr);
  EXPECT_EQ(world().Find(""), nullptr);
  EXPECT_EQ(world().FindGameObjectsWithTag("Player"), (std::vector<GameObject*>{&c, &other}));
  b.SetActive(false);
  // Switching off B hides the first "C" beneath it, so the second one is found by name and by tag.
  EXPECT_EQ(world().Find("C"), &other);
  EXPECT_EQ(world().FindWithTag("Player"), &other);
  EXPECT_EQ(a.transform().Find("B/C"), &c.transform());  // relative find sees inactive children
}

// A plain interface, not a component, used to show that lookups and references also work through a
// type that components merely implement.
struct Marker {
  virtual ~Marker() = default;
  virtual int Id() const = 0;
};
struct MarkedA : Behaviour<MarkedA>, Marker {
  int Id() const override { return 1; }
};
struct MarkedB : Behaviour<MarkedB>, Marker {
  int Id() const override { return 2; }
};

TEST_F(SceneTest, FindObjectsOfTypeListsObjectsInCreationOrderAndComponentsInAddedOrder) {
  auto& first = world().CreateGameObject("first");
  auto& second = world().CreateGameObject("second");
  auto& hidden = world().CreateGameObject("hidden");
  // Added to the second object before the first has any, so the order of adding across objects
  // differs from the order of creation.
  second.AddComponent<MarkedB>();
  first.AddComponent<MarkedB>();
  first.AddComponent<MarkedA>().SetEnabled(false);  // disabled components are found
  hidden.AddComponent<MarkedA>();
  hidden.SetActive(false);
  std::vector<int> ids;
  for (Marker* m : world().FindObjectsOfType<Marker>()) ids.push_back(m->Id());
  // The first object gives 2 and then 1, the second gives 2, and the inactive one is left out.
  EXPECT_EQ(ids, (std::vector<int>{2, 1, 2}));
  EXPECT_EQ(first.GetComponent<Marker>()->Id(), 2);
  EXPECT_EQ(dynamic_cast<MarkedB*>(world().FindObjectOfType<Marker>()), first.GetComponent<MarkedB>() == nullptr
                                                                            ? nullptr
                                                                            : first.GetComponent<MarkedB>());
  // Made from the interface pointer, yet it must go empty when the component behind it is
  // destroyed.
  Ref<Marker> viaInterface(first.GetComponent<Marker>());
  EXPECT_TRUE(viaInterface);
  world().DestroyImmediate(*first.GetComponent<MarkedB>());
  EXPECT_FALSE(viaInterface);
}

TEST_F(SceneTest, StaleReferencesFromAnEarlierWorldTestAsAbsent) {
  Ref<GameObject> old(world().CreateGameObject("old"));
  EXPECT_TRUE(old);
  Reset();
  world().CreateGameObject("new");  // may reuse the slot
  // The handle must not take the new object for the old one, even if both occupy the same slot.
  EXPECT_FALSE(old);
  EXPECT_TRUE(old == nullptr);
}

}  // namespace
