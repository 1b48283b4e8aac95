/*
 * Loads a game folder for scripted runs, installs and boots it in a world, and prints the state of
 * play. Load keeps the content in two forms: the typed one, which Install uses for each world, and
 * the raw JSON, which scripts look values up in.
 */
#include "game/script/GameBinding.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "game/Game.h"
#include "levelplay/GamePlayManager.h"
#include "levelplay/LevelManager.h"
#include "platform/core/World.h"
#include "platform/kit/EnemyAI.h"

namespace robo::script {

namespace {
// Parsing runs with exceptions off, so malformed JSON comes back as a discarded value and gives
// the same empty result as a file that cannot be opened.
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
    : content_(std::move(content)), json_(std::move(json)) {}

std::unique_ptr<ContentGameBinding> ContentGameBinding::Load(const std::filesystem::path& dir,
                                                             std::vector<std::string>& errors) {
  auto content = game::LoadGameContent(dir, errors);
  if (!content) return nullptr;
  std::vector<std::string> problems = game::CheckGame(*content);
  if (!problems.empty()) {
    errors.insert(errors.end(), problems.begin(), problems.end());
    return nullptr;
  }
  // Read a second time because loading hands back only the typed content. The file may have
  // changed or gone since then, so this can still fail.
  auto json = ReadJson(dir / "game.json");
  if (!json) {
    errors.push_back(fmt::format("{}: cannot be read again", (dir / "game.json").string()));
    return nullptr;
  }
  // The constructor is private, which std::make_unique could not call.
  return std::unique_ptr<ContentGameBinding>(new ContentGameBinding(std::move(*content), std::move(*json)));
}

bool ContentGameBinding::Install(platform::World& world, Recorder&, std::string*) {
  game::InstallGame(world, content_);
  return true;
}

void ContentGameBinding::Boot(platform::World& world) { game::Boot(world); }

void ContentGameBinding::Dump(platform::World& world, std::ostream& out) {
  GamePlayManager* gm = nullptr;
  // If several managers are active the last one found is used; with none, nothing is printed.
  for (GamePlayManager* g : world.FindObjectsOfType<GamePlayManager>())
    if (g->isActiveAndEnabled()) gm = g;
  if (!gm) return;
  // Without a level manager the target is shown as 0.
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
