#pragma once
// The start-up scene (build index 0):
//   "AudioManager"   AudioManager with the content's sound table (long-lived)
//   "SceneLoader"    AsyncLoading; its loading screen "LoadingScreen" (a canvas group)
//                    with the bar "ProgressBar" below it, inactive until a switch
//   "AdsPlugin"      AdsPlugin; its loading overlay "AdLoader" (an image) with the
//                    overlay "Overlay" as first child, inactive
//   "RemoteAdSwitch" RemoteAdSwitch
//   "Consent"        UserConsentManager with "Background" (shown), "TermsPanel"
//                    (hidden; "Accept" -> OnClickYes, "Decline" -> OnClickNo) and
//                    "PrivacyButton" (hidden; reopens the terms panel)
// The first three survive every scene switch (their components say so when created).

#include "game/GameContent.h"
#include "game/SceneParts.h"
#include "platform/core/World.h"

namespace robo::game {

void BuildStartupScene(platform::World& world, const GameContent& content);
void CheckStartupScene(const platform::World& world, parts::SceneCheck& check);

}  // namespace robo::game
