#pragma once
// The consent dialog for personalised ads.
//
// In the start-up scene (build index 0), when the scene starts: a player who has
// answered before ("TermsShown" not 0) gets the consent flag from the stored
// "userConsent" and LoadNextScene 0.5 s later; a new player sees `TermsPanel`.
// In any other scene it hides `Background` and shows `PrivacyButton`. In every
// scene it then plays "BG" (the background music).
//
// OnClickYes / OnClickNo store the answer ("userConsent" 1 / 0, "TermsShown" 1,
// saved together), set MediationSettings::userConsent with its log line, play
// "BtnClick" (Yes after the store, No first) and hide `TermsPanel`; in the
// start-up scene they schedule LoadNextScene 1 s later. Elsewhere they load
// nothing and leave the advertising service as it is.
//
// LoadNextScene (a delayed call): initiliazePlugin with the current flag, then
// Loading 2 s later. The advertising service is initialised at most once per run,
// however often LoadNextScene runs. Loading (a delayed call): loads the scene of
// the next build index at once, without the loading screen.
//
// A returning player leaves the start-up scene after 2.5 s, a new one 3 s after
// answering. The delays run on scaled time.

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"

class UserConsentManager : public platform::Behaviour<UserConsentManager>, public platform::Inspectable {
 public:
  platform::Ref<platform::GameObject> TermsPanel;
  platform::Ref<platform::GameObject> PrivacyButton;
  platform::Ref<platform::GameObject> Background;

  void OnClickYes();
  void OnClickNo();
  void LoadNextScene();
  void Loading();

  const platform::HandlerTable* Handlers() const override;
  const platform::FieldTable* Fields() const override;

 protected:
  void Start() override;

 private:
  friend struct UserConsentStatics;
  bool InStartUpScene() const;
  void StoreAnswer(bool consent);

  static bool pluginInitialised_;
};
