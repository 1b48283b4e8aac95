#pragma once
// The level-selection panel; the component sits on the panel's own object. Index
// i of the lists is level i (from 0).
//
// Started (once per load of the menu scene, at the panel's first activation): for
// each level button in order, with "LevelsUnlocked" read afresh each time, a level
// below it is interactable without its lock badge, any other is non-interactable
// with its badge shown; then every selection marker hidden (UnselectLevelBtn).
//
// Enabled: the tween animation of `coinBG` restarted, `coinText` set to the stored
// coins, AdCoinReward subscribed to AdsPlugin::onCompleteRewardedVideo. Disabled:
// unsubscribed.
//
// LevelBtnClicked(levelNum): markers cleared, SelectedLevelID stored, the level's
// marker and `nextBtn` shown (no sound). NextBtnClickd: LoadingData::sceneName =
// "GamePlay" and AsyncLoading::_instance->LoadScene() (no sound, no ad).
// BackBtnClicked: mode selection on, then own panel off (no sound). VideoAdReward
// ("BtnClick"): shows a loaded rewarded video, else nothing. AdCoinReward (each
// completed video while enabled): 100 coins added, `coinText` updated.
//
// Scene data: `lockImages` at least as long as `levelButtons`; entries beyond a
// shorter list are skipped, and a level number without a marker shows none.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"
#include "platform/presentation/UI.h"

class LevelSelectionManager : public platform::Behaviour<LevelSelectionManager>, public platform::Inspectable {
 public:
  std::vector<platform::Ref<platform::Button>> levelButtons;
  std::vector<platform::Ref<platform::Image>> lockImages;
  std::vector<platform::Ref<platform::Image>> selectImages;
  platform::Ref<platform::Button> nextBtn;
  platform::Ref<platform::GameObject> modeSelectionPanel;
  platform::Ref<platform::GameObject> coinBG;
  platform::Ref<platform::Text> coinText;

  void LevelBtnClicked(std::int32_t levelNum);
  void NextBtnClickd();
  void BackBtnClicked();
  void VideoAdReward();
  void AdCoinReward();
  void UnselectLevelBtn();

  const platform::HandlerTable* Handlers() const override;
  const platform::FieldTable* Fields() const override;

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
};
