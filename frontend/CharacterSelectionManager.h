#pragma once
// One character-selection panel (car, bat or robot, by `characterType`); the
// component sits on the panel's own object. Screen flow: car -> bat -> robot ->
// mode selection by Select, back the same way by Back, car -> main menu.
//
// Created (once, at the panel's first activation): every model hidden;
// `characterID` taken from the stored selection of the panel's kind. From then on
// it changes only by browsing; disabling and enabling the panel keeps it.
//
// Enabled, in order: the cross-promotion pop-up shown or hidden by `showAdPopUp`
// (when set); AdCoinReward subscribed to AdsPlugin::onCompleteRewardedVideo; the
// model of `characterID` shown; `coins` set to the stored coins; UpdateStats; the
// tween animations of `backButton`, `coinBG` and `selectionText` restarted.
// Disabled: unsubscribed.
//
// UpdateStats: locked character: `buyButton` and `priceBG` shown (their tweens
// restarted), `nextButton` hidden; unlocked: `buyButton` hidden, `nextButton`
// shown (its tween restarted), `priceBG` hidden. Then only the model of
// `characterID` shown, the name and the price (always) set, and four bar tweens
// started from each bar's current fill to its stat over `barTweenTime` with the
// out-bounce curve: power, damage, reload, range. Running bar tweens are not
// stopped: browsing quickly starts the new tweens from the moving fills.
//
// LeftBtnClicked / RightBtnClicked ("BtnClick"): browse, wrapping around at
// either end. BuyBthClicked ("BtnClick"): with stored coins at least the price,
// coins minus price and the unlock are written and saved together in one save
// (a crash leaves both or neither), the select button replaces the buy button at
// once and `coins` shows the new total; with fewer coins nothing changes. SelectBtnClicked stores the selection and moves on
// (next panel on, then own panel off); BackBtnClicked moves back (own panel off,
// then previous on), and on the robot panel stores the shown robot first, locked
// or not. Both play "BtnClick" and hide every model first. VideoAdReward
// ("BtnClick"): shows a loaded rewarded video, else nothing. AdCoinReward (each
// completed video while enabled): 100 coins added, `coins` updated.
//
// Scene data: `characterStats` as long as `characterModles`. A stored selection
// beyond the models, or missing stats, shows nothing for that part instead of
// failing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ads/InGameMarketing.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"
#include "platform/presentation/UI.h"

enum class CharacterType : std::int32_t { ROBOT = 0, BAT = 1, CAR = 2 };

// The enumerator's name ("ROBOT", "BAT", "CAR"), as field inspection shows it.
std::string_view FieldName(CharacterType value);

// Per-character content.
struct CharacterStats {
  std::string characterName;
  float power = 0.0f;
  float range = 0.0f;
  float reload = 0.0f;
  float damage = 0.0f;
  std::int32_t Price = 0;
};

class CharacterSelectionManager : public platform::Behaviour<CharacterSelectionManager>, public platform::Inspectable {
 public:
  CharacterType characterType = CharacterType::ROBOT;
  std::vector<platform::Ref<platform::GameObject>> characterModles;
  std::vector<CharacterStats> characterStats;
  platform::Ref<platform::GameObject> mainMenuPanel;
  platform::Ref<platform::GameObject> carSelectionPanel;
  platform::Ref<platform::GameObject> batSelectionPanel;
  platform::Ref<platform::GameObject> robotSelectionPanel;
  platform::Ref<platform::GameObject> modeSelectionPanel;
  platform::Ref<platform::Button> leftBtn;
  platform::Ref<platform::Button> rightBtn;
  platform::Ref<platform::Button> buyButton;
  platform::Ref<platform::Button> nextButton;
  platform::Ref<platform::Button> backButton;
  platform::Ref<platform::Image> powerBar;
  platform::Ref<platform::Image> rangeBar;
  platform::Ref<platform::Image> damageBar;
  platform::Ref<platform::Image> reloadBar;
  platform::Ref<platform::Image> priceBG;
  platform::Ref<platform::Image> selectionText;
  platform::Ref<platform::Image> coinBG;
  platform::Ref<platform::Text> characterName;
  platform::Ref<platform::Text> characterPrice;
  platform::Ref<platform::Text> coins;
  float barTweenTime = 2.0f;
  platform::Ref<InGameMarketing> inAppAdsPopUp;
  bool showAdPopUp = false;
  std::int32_t characterID = 0;

  void LeftBtnClicked();
  void RightBtnClicked();
  void BuyBthClicked();
  void SelectBtnClicked();
  void BackBtnClicked();
  void VideoAdReward();
  void AdCoinReward();

  void UpdateStats();
  void DisableAllCharacter();

  const platform::HandlerTable* Handlers() const override;
  const platform::FieldTable* Fields() const override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::int32_t LastIndex() const { return static_cast<std::int32_t>(characterModles.size()) - 1; }
  void ClampID();
  void ShowModel(std::int32_t id);
  bool IsLocked(std::int32_t id) const;
  void Unlock(std::int32_t id);
  void ShowSelectButton();
};
