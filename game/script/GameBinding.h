#pragma once
// The assembled game (game/Game.h) as a scripted run plays it: the content of a
// folder, installed into every world the run makes, booted at build index 0.
//
// Loading reads DIR/game.json and everything it names, then builds every scene
// once to check its scene data (game::CheckGame); every problem is one line in
// `errors` and nothing is returned. The raw game.json is kept for `$content`
// references, so a script names values by their place in that file
// (`$content.levels[0].killTarget`).
//
// Fields: every game component a script reads lists its own fields
// (platform::Inspectable), so the binding adds no field registry.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/GameContent.h"
#include "game/script/Runner.h"

namespace robo::script {

class ContentGameBinding final : public GameBinding {
 public:
  static std::unique_ptr<ContentGameBinding> Load(const std::filesystem::path& dir, std::vector<std::string>& errors);

  bool Install(platform::World& world, Recorder& recorder, std::string* error) override;
  void Boot(platform::World& world) override;
  const nlohmann::json* Content() const override { return &json_; }
  // The level in play: form, kill points, health, enemies alive.
  void Dump(platform::World& world, std::ostream& out) override;

 private:
  ContentGameBinding(game::GameContent content, nlohmann::json json);
  game::GameContent content_;
  nlohmann::json json_;
};

}  // namespace robo::script
