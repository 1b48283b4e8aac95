/*
 * Runs the consent dialog in a start-up scene and in a menu scene, checking what it stores and
 * logs, when it moves on and how often the advertising service is initialised. Boot registers the
 * scenes and loads the first; each scene's function builds a dialog and keeps its parts in a
 * fixture member. Tests answer by clicking the dialog's buttons and step the world until the menu
 * is active. The preferences TermsShown and userConsent make a returning player, so they are
 * stored before Boot.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuFixture.h"
#include "frontend/UserConsentManager.h"

using namespace platform;

namespace {

// The parts of one dialog. The fixture keeps one set per scene, so a test can tell the start-up
// dialog from the menu's.
struct ConsentParts {
  Ref<UserConsentManager> manager;
  Ref<GameObject> terms;
  Ref<GameObject> privacy;
  Ref<GameObject> background;
  Ref<Button> yes;
  Ref<Button> no;
};

// The start-up scene (services, the dialog), the menu scene (a second dialog
// behind a privacy button) and the level scene.
class UserConsentTest : public robo::test::MenuFixture {
 protected:
  // The menu member is filled only when the menu scene loads, so tests must reach that scene
  // before they use it.
  void Boot() {
    world().SetBuildList(BuildList{
        {"Start",
         [this](World&) {
           AddServices();
           start = Dialog();
         }},
        {"MainMenu", [this](World&) { menu = Dialog(); }},
        {"GamePlay", [](World&) {}},
    });
    world().LoadScene(0);
  }

  // Terms and privacy button start hidden and the background visible, so a different state later
  // on is the manager's doing.
  ConsentParts Dialog() {
    ConsentParts p;
    auto& canvas = Object("Canvas");
    auto& terms = Object("TermsPanel", &canvas, false);
    p.yes = Widget<Button>("Yes", &terms);
    p.no = Widget<Button>("No", &terms);
    p.privacy = Object("PrivacyButton", &canvas, false);
    p.background = Object("Background", &canvas);
    p.terms = terms;
    p.manager = canvas.AddComponent<UserConsentManager>([&](UserConsentManager& m) {
      m.TermsPanel = terms;
      m.PrivacyButton = p.privacy;
      m.Background = p.background;
    });
    // The listeners need p.manager, which is set only once AddComponent has returned.
    p.yes->AddListener(*p.manager, "OnClickYes");
    p.no->AddListener(*p.manager, "OnClickNo");
    return p;
  }

  // Real seconds from now until the menu scene is the active one (frames of 0.1 s).
  float SecondsUntilMenu(float limit = 10.0f) {
    // The limit ends the loop if the menu never loads; the result is then about 10 seconds, which
    // fails the callers' time checks.
    const float begin = world().time().unscaledTime();
    while (world().activeScene().name != "MainMenu" && world().time().unscaledTime() - begin < limit) Step();
    return world().time().unscaledTime() - begin;
  }

  ConsentParts start;
  ConsentParts menu;
};

TEST_F(UserConsentTest, FirstLaunchShowsTheDialogAndLeavesThreeSecondsAfterTheAnswer) {
  struct Case {
    const char* button;
    bool consent;
  };
  for (const Case c : {Case{"OnClickYes", true}, Case{"OnClickNo", false}}) {
    SCOPED_TRACE(c.button);
    // Without a fresh world, the TermsShown stored by the first case would keep the dialog from
    // opening in the second.
    Rebuild();
    Boot();
    Step();
    EXPECT_TRUE(start.terms->activeSelf());
    EXPECT_EQ(Played(), std::vector<std::string>{"BG"});
    // Longer than the three-second delay after an answer, so a timer that started without one
    // would show up here.
    AdvanceSeconds(5.0f);
    EXPECT_EQ(world().activeScene().buildIndex, 0) << "the dialog waits for an answer";
    EXPECT_TRUE(net().initializations().empty());

    (c.consent ? start.yes : start.no)->Click();
    EXPECT_FALSE(start.terms->activeSelf());
    EXPECT_EQ(prefs().GetInt("userConsent", -1), c.consent ? 1 : 0);
    EXPECT_EQ(prefs().GetInt("TermsShown", -1), 1);
    EXPECT_EQ(MediationSettings::userConsent, c.consent);
    EXPECT_TRUE(log().Contains(MediationSettings::ConsentLine(c.consent)));
    EXPECT_EQ(Played(), std::vector<std::string>{"BtnClick"});

    EXPECT_NEAR(SecondsUntilMenu(), 3.0f, 1e-4f);
    EXPECT_EQ(net().initializations().size(), 1u);
    EXPECT_EQ(net().consents(), std::vector<bool>{c.consent});
    EXPECT_TRUE(log().Contains(std::string("initiliazePlugin with consent: ") + (c.consent ? "True" : "False")));
  }
}

TEST_F(UserConsentTest, ReturningPlayerTakesTheStoredAnswerAndLeavesAfterTwoAndAHalfSeconds) {
  for (int stored : {0, 1}) {
    SCOPED_TRACE(stored);
    Rebuild();
    prefs().SetInt("TermsShown", 1);
    prefs().SetInt("userConsent", stored);
    // Starts as the opposite of the stored answer, so the check below proves that the preference
    // was read: with 1 stored, the flag goes from false to true.
    MediationSettings::userConsent = stored == 0;
    Boot();
    Step();  // the scene's first frame: the dialog starts
    EXPECT_FALSE(start.terms->activeSelf());
    EXPECT_NEAR(SecondsUntilMenu(), 2.5f, 1e-4f);
    EXPECT_EQ(MediationSettings::userConsent, stored != 0);
    EXPECT_TRUE(log().Contains(MediationSettings::ConsentLine(stored != 0)));
    EXPECT_EQ(net().consents(), std::vector<bool>{stored != 0});
  }
}

TEST_F(UserConsentTest, InTheMenuSceneTheDialogOnlyStoresTheAnswer) {
  prefs().SetInt("TermsShown", 1);
  prefs().SetInt("userConsent", 0);
  Boot();
  SecondsUntilMenu();
  Played();
  Step();
  EXPECT_EQ(Played(), std::vector<std::string>{"BG"}) << "the music starts again with the scene";
  EXPECT_FALSE(menu.background->activeSelf());
  EXPECT_TRUE(menu.privacy->activeSelf());
  EXPECT_FALSE(menu.terms->activeSelf());

  // Opened directly, since the privacy button has no listener in this setup.
  menu.terms->SetActive(true);
  menu.yes->Click();
  EXPECT_EQ(prefs().GetInt("userConsent", -1), 1);
  EXPECT_TRUE(MediationSettings::userConsent);
  EXPECT_FALSE(menu.terms->activeSelf());
  // The scene's name alone would not reveal a reload of the menu, so the number of loads is
  // compared too.
  const int loads = world().sceneLoadCount();
  AdvanceSeconds(5.0f);
  EXPECT_EQ(world().sceneLoadCount(), loads);
  EXPECT_EQ(world().activeScene().name, "MainMenu");
  EXPECT_EQ(net().initializations().size(), 1u) << "the service is initialised once per run";

  menu.terms->SetActive(true);
  menu.no->Click();
  EXPECT_EQ(prefs().GetInt("userConsent", -1), 0);
  EXPECT_FALSE(MediationSettings::userConsent);
}

TEST_F(UserConsentTest, TheAdvertisingServiceIsInitialisedOncePerRunEvenWhenLoadNextSceneRunsTwice) {
  Boot();
  Step();
  start.yes->Click();
  // Called while the Yes click is already leading to the next scene, so two runs overlap.
  start.manager->LoadNextScene();
  SecondsUntilMenu();
  EXPECT_EQ(net().initializations().size(), 1u);
}

}  // namespace
