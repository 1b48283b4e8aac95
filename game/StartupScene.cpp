/*
 * Assembles the start-up scene and, as a separate step, checks that the parts it relies on are
 * there. BuildStartupScene creates objects before the components that point at them, and
 * components before the buttons that call them, because the references are taken from things that
 * already exist. CheckStartupScene finds the components by type in the finished world and adds
 * what is wrong to the SceneCheck it is given, without stopping at the first problem.
 */
#include "game/StartupScene.h"

#include "ads/AdsPlugin.h"
#include "ads/RemoteAdSwitch.h"
#include "frontend/AsyncLoading.h"
#include "frontend/AudioManager.h"
#include "frontend/UserConsentManager.h"
#include "game/SceneGlue.h"
#include "platform/presentation/Audio.h"

namespace robo::game {

using platform::GameObject;
using platform::World;

namespace {

// The table keeps the content's order. Names are not checked here but in CheckStartupScene, which
// looks for the three it needs.
std::vector<Sound> SoundTable(const GameContent& content) {
  std::vector<Sound> sounds;
  for (const SoundContent& s : content.sounds) {
    Sound entry;
    entry.name = s.name;
    entry.clip = platform::AudioClip::Make(s.clip, s.lengthSeconds);
    entry.volume = s.volume;
    entry.pitch = s.pitch;
    entry.loop = s.loop;
    sounds.push_back(std::move(entry));
  }
  return sounds;
}

}  // namespace

void BuildStartupScene(World& world, const GameContent& content) {
  using parts::Object;
  Object(world, "AudioManager", nullptr).AddComponent<AudioManager>([&](AudioManager& m) {
    m.sounds = SoundTable(content);
  });

  GameObject& loader = Object(world, "SceneLoader", nullptr);
  GameObject& screen = Object(world, "LoadingScreen", &loader);
  auto& group = screen.AddComponent<platform::CanvasGroup>();
  screen.AddComponent<platform::InputBlocker>();  // nothing under the loading screen can be tapped
  // Fill 0 makes the bar start empty.
  auto& bar = parts::AddImage(world, "ProgressBar", screen, 0.0f);
  // The component sits on the parent and not on the screen it refers to: hiding its own object
  // would stop it, and CheckStartupScene tests for that.
  loader.AddComponent<AsyncLoading>([&](AsyncLoading& a) {
    a.loadingScreen = &screen;
    a.fillImage = &bar;
    a.canvasGroup = &group;
  });

  GameObject& ads = Object(world, "AdsPlugin", nullptr);
  GameObject& adLoader = Object(world, "AdLoader", &ads);
  // The image is disabled while its object stays active; the overlay below it is an inactive
  // object.
  adLoader.AddComponent<platform::Image>().SetEnabled(false);
  Object(world, "Overlay", &adLoader, false);
  ads.AddComponent<AdsPlugin>([&](AdsPlugin& p) { p.Loader = &adLoader; });

  Object(world, "RemoteAdSwitch", nullptr).AddComponent<RemoteAdSwitch>();

  GameObject& consent = Object(world, "Consent", nullptr);
  GameObject& background = Object(world, "Background", &consent);
  background.AddComponent<platform::Image>();
  GameObject& terms = Object(world, "TermsPanel", &consent, false);
  parts::AddText(world, "Message", terms,
                 "We use your data to show you ads that fit you. You can change your answer at any time under "
                 "Privacy.");
  GameObject& privacy = Object(world, "PrivacyButton", &consent, false);
  // Added after the three objects it points to and before Accept and Decline, which need the
  // manager as their target.
  auto& manager = consent.AddComponent<UserConsentManager>([&](UserConsentManager& m) {
    m.TermsPanel = &terms;
    m.PrivacyButton = &privacy;
    m.Background = &background;
  });
  parts::AddButton(world, "Accept", terms, manager, "OnClickYes");
  parts::AddButton(world, "Decline", terms, manager, "OnClickNo");
  auto& reopen = privacy.AddComponent<SetActiveCalls>([&](SetActiveCalls& s) { s.target = &terms; });
  // Handler names are plain strings, so a misspelt one still compiles; the Buttons check finds it
  // once the scene is built.
  privacy.AddComponent<platform::Button>().AddListener(reopen, "Show");
}

void CheckStartupScene(const World& world, parts::SceneCheck& check) {
  const AudioManager* audio = world.FindObjectOfType<AudioManager>();
  const AsyncLoading* loader = world.FindObjectOfType<AsyncLoading>();
  const UserConsentManager* consent = world.FindObjectOfType<UserConsentManager>();
  if (!audio) check.Missing("an AudioManager");
  if (!loader) check.Missing("an AsyncLoading");
  if (!consent) check.Missing("a UserConsentManager");
  if (!world.FindObjectOfType<AdsPlugin>()) check.Missing("an AdsPlugin");
  // Fields are read only from components that were found; a missing one is already reported above
  // and is a null pointer here.
  if (audio) {
    for (const char* name : {"BtnClick", "LevelComplete", "BG"}) {
      bool found = false;
      for (const Sound& s : audio->sounds) found = found || s.name == name;
      if (!found) check.Fail(*audio, "sounds", std::string("has no entry named \"") + name + "\"");
    }
  }
  if (loader) {
    check.Set(*loader, "loadingScreen", loader->loadingScreen);
    check.Set(*loader, "fillImage", loader->fillImage);
    check.Set(*loader, "canvasGroup", loader->canvasGroup);
    if (loader->loadingScreen.get() == &loader->gameObject())
      check.Fail(*loader, "loadingScreen", "is the loader's own object (hiding it would stop the loader)");
  }
  if (consent) {
    check.Set(*consent, "TermsPanel", consent->TermsPanel);
    check.Set(*consent, "PrivacyButton", consent->PrivacyButton);
    check.Set(*consent, "Background", consent->Background);
  }
  // Covers the buttons of the whole world, even when one of the components above is missing.
  check.Buttons(world);
}

}  // namespace robo::game
