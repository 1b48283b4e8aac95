#include "game/script/GameBinding.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "frontend/AsyncLoading.h"
#include "frontend/CharacterSelectionManager.h"
#include "frontend/LevelSelectionManager.h"
#include "frontend/MainMenuManager.h"
#include "frontend/ModeSelection.h"
#include "frontend/UserConsentManager.h"
#include "game/Game.h"
#include "levelplay/GamePlayManager.h"
#include "levelplay/LevelManager.h"
#include "platform/core/World.h"
#include "platform/kit/DailyRewardsPanel.h"
#include "platform/kit/EnemyAI.h"

namespace robo::script {

namespace {
std::string_view TypeText(CharacterType t) {
  switch (t) {
    case CharacterType::ROBOT: return "ROBOT";
    case CharacterType::BAT: return "BAT";
    case CharacterType::CAR: return "CAR";
  }
  return "ROBOT";
}
}  // namespace

FieldRegistry GameFields() {
  FieldRegistry r;
  r.Add<MainMenuManager>("MainMenuManager")
      .Field("carSelection", &MainMenuManager::carSelection)
      .Field("dailyRewardPanel", &MainMenuManager::dailyRewardPanel)
      .Field("privacyPolicy", &MainMenuManager::privacyPolicy)
      .Field("mainMenucoinText", &MainMenuManager::mainMenucoinText)
      .Field("ExitPanel", &MainMenuManager::ExitPanel)
      .Field("robot", &MainMenuManager::robot)
      .Field("inAppAdsPopUp", &MainMenuManager::inAppAdsPopUp)
      .Field("showAdPopUp", &MainMenuManager::showAdPopUp);
  r.Add<CharacterSelectionManager>("CharacterSelectionManager")
      .Field("characterType", &CharacterSelectionManager::characterType, &TypeText)
      .Field("characterModles", &CharacterSelectionManager::characterModles)
      .Field("mainMenuPanel", &CharacterSelectionManager::mainMenuPanel)
      .Field("carSelectionPanel", &CharacterSelectionManager::carSelectionPanel)
      .Field("batSelectionPanel", &CharacterSelectionManager::batSelectionPanel)
      .Field("robotSelectionPanel", &CharacterSelectionManager::robotSelectionPanel)
      .Field("modeSelectionPanel", &CharacterSelectionManager::modeSelectionPanel)
      .Field("leftBtn", &CharacterSelectionManager::leftBtn)
      .Field("rightBtn", &CharacterSelectionManager::rightBtn)
      .Field("buyButton", &CharacterSelectionManager::buyButton)
      .Field("nextButton", &CharacterSelectionManager::nextButton)
      .Field("backButton", &CharacterSelectionManager::backButton)
      .Field("powerBar", &CharacterSelectionManager::powerBar)
      .Field("rangeBar", &CharacterSelectionManager::rangeBar)
      .Field("damageBar", &CharacterSelectionManager::damageBar)
      .Field("reloadBar", &CharacterSelectionManager::reloadBar)
      .Field("priceBG", &CharacterSelectionManager::priceBG)
      .Field("selectionText", &CharacterSelectionManager::selectionText)
      .Field("coinBG", &CharacterSelectionManager::coinBG)
      .Field("characterName", &CharacterSelectionManager::characterName)
      .Field("characterPrice", &CharacterSelectionManager::characterPrice)
      .Field("coins", &CharacterSelectionManager::coins)
      .Field("barTweenTime", &CharacterSelectionManager::barTweenTime)
      .Field("inAppAdsPopUp", &CharacterSelectionManager::inAppAdsPopUp)
      .Field("showAdPopUp", &CharacterSelectionManager::showAdPopUp)
      .Field("characterID", &CharacterSelectionManager::characterID);
  r.Add<ModeSelection>("ModeSelection")
      .Field("levelSelectionPanel", &ModeSelection::levelSelectionPanel)
      .Field("robotSelectionPanel", &ModeSelection::robotSelectionPanel)
      .Field("coinBG", &ModeSelection::coinBG)
      .Field("selectionText", &ModeSelection::selectionText)
      .Field("backButton", &ModeSelection::backButton)
      .Field("buttonNext", &ModeSelection::buttonNext)
      .Field("highlightImage", &ModeSelection::highlightImage)
      .Field("coinText", &ModeSelection::coinText)
      .Field("inAppAdsPopUp", &ModeSelection::inAppAdsPopUp)
      .Field("showAdPopUp", &ModeSelection::showAdPopUp);
  r.Add<LevelSelectionManager>("LevelSelectionManager")
      .Field("levelButtons", &LevelSelectionManager::levelButtons)
      .Field("lockImages", &LevelSelectionManager::lockImages)
      .Field("selectImages", &LevelSelectionManager::selectImages)
      .Field("nextBtn", &LevelSelectionManager::nextBtn)
      .Field("modeSelectionPanel", &LevelSelectionManager::modeSelectionPanel)
      .Field("coinBG", &LevelSelectionManager::coinBG)
      .Field("coinText", &LevelSelectionManager::coinText);
  r.Add<UserConsentManager>("UserConsentManager")
      .Field("TermsPanel", &UserConsentManager::TermsPanel)
      .Field("PrivacyButton", &UserConsentManager::PrivacyButton)
      .Field("Background", &UserConsentManager::Background);
  r.Add<AsyncLoading>("AsyncLoading")
      .Field("loadingScreen", &AsyncLoading::loadingScreen)
      .Field("fillImage", &AsyncLoading::fillImage)
      .Field("canvasGroup", &AsyncLoading::canvasGroup);
  r.Add<platform::DailyRewardsPanel>("DailyRewardsPanel")
      .Field("claimButton", &platform::DailyRewardsPanel::claimButton)
      .Field("timerText", &platform::DailyRewardsPanel::timerText)
      .Field("dayLabels", &platform::DailyRewardsPanel::dayLabels)
      .Field("claimedMarks", &platform::DailyRewardsPanel::claimedMarks)
      .Field("rewardPopUp", &platform::DailyRewardsPanel::rewardPopUp)
      .Field("rewardImage", &platform::DailyRewardsPanel::rewardImage)
      .Field("rewardText", &platform::DailyRewardsPanel::rewardText)
      .Get("canClaim", [](const platform::DailyRewardsPanel& p) { return p.CanClaim(); })
      .Get("dayToClaim", [](const platform::DailyRewardsPanel& p) { return p.DayToClaim(); });
  return r;
}

namespace {
std::optional<nlohmann::json> ReadJson(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  auto j = nlohmann::json::parse(s.str(), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}
}  // namespace

ContentGameBinding::ContentGameBinding(game::GameContent content, nlohmann::json json)
    : content_(std::move(content)), json_(std::move(json)), fields_(GameFields()) {}

std::unique_ptr<ContentGameBinding> ContentGameBinding::Load(const std::filesystem::path& dir,
                                                             std::vector<std::string>& errors) {
  auto content = game::LoadGameContent(dir, errors);
  if (!content) return nullptr;
  std::vector<std::string> problems = game::CheckGame(*content);
  if (!problems.empty()) {
    errors.insert(errors.end(), problems.begin(), problems.end());
    return nullptr;
  }
  auto json = ReadJson(dir / "game.json");
  if (!json) {
    errors.push_back(fmt::format("{}: cannot be read again", (dir / "game.json").string()));
    return nullptr;
  }
  return std::unique_ptr<ContentGameBinding>(new ContentGameBinding(std::move(*content), std::move(*json)));
}

bool ContentGameBinding::Install(platform::World& world, Recorder&, std::string*) {
  game::InstallGame(world, content_);
  return true;
}

void ContentGameBinding::Boot(platform::World& world) { game::Boot(world); }

void ContentGameBinding::Dump(platform::World& world, std::ostream& out) {
  GamePlayManager* gm = nullptr;
  for (GamePlayManager* g : world.FindObjectsOfType<GamePlayManager>())
    if (g->isActiveAndEnabled()) gm = g;
  if (!gm) return;
  int required = gm->levelManager ? gm->levelManager->requiredKillPonts : 0;
  out << fmt::format("level: {} (index {}){}\n", gm->currentLevel + 1, gm->currentLevel,
                     gm->levelEnded() ? ", ended" : "");
  out << fmt::format("active form: {}\n", gm->GetActiveCharacter());
  out << fmt::format("kill points: {} / {}\n", gm->currentKillPoints, required);
  out << fmt::format("health: {} / {}\n", gm->playerCurrentHealth, gm->playerTotalHealth);
  int alive = 0;
  for (platform::EnemyAI* e : world.FindObjectsOfType<platform::EnemyAI>())
    if (!e->isDead()) ++alive;
  out << fmt::format("enemies alive: {}\n", alive);
}

}  // namespace robo::script
