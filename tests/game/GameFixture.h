#pragma once
// A world with the shipped game installed, and a player's hands: tapping the one
// active button bound to a handler, holding input, stepping frames.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/Game.h"
#include "platform/presentation/Input.h"
#include "platform/presentation/UI.h"
#include "support/WorldFixture.h"

namespace robo::test {

inline const game::GameContent& ShippedContent() {
  static const game::GameContent content = [] {
    std::vector<std::string> errors;
    std::optional<game::GameContent> c =
        game::LoadGameContent(std::filesystem::path(ROBO_SOURCE_DIR) / "content", errors);
    if (!c) {
      for (const auto& e : errors) ADD_FAILURE() << e;
      return game::GameContent{};
    }
    return *c;
  }();
  return content;
}

class GameFixture : public WorldFixture {
 protected:
  static constexpr float kGameFrame = 1.0f / 30.0f;

  GameFixture() { game::InstallGame(world(), ShippedContent()); }

  // The buttons a player could tap now that are bound to `handler` (and `arg`, when given).
  std::vector<platform::Button*> Tappable(const std::string& handler, const platform::HandlerArg* arg = nullptr) {
    std::vector<platform::Button*> found;
    for (platform::Button* b : world().FindObjectsOfType<platform::Button>()) {
      if (!b->isActiveAndEnabled() || !b->interactable) continue;
      for (const platform::ButtonBinding& binding : b->onClick)
        if (binding.handler == handler && (!arg || binding.arg == *arg)) {
          found.push_back(b);
          break;
        }
    }
    return found;
  }

  // Taps the one button bound to `handler` and lets a frame pass, as a player's
  // next tap would; fails the test when there is none or several.
  void Tap(const std::string& handler, std::optional<platform::HandlerArg> arg = std::nullopt) {
    std::vector<platform::Button*> buttons = Tappable(handler, arg ? &*arg : nullptr);
    ASSERT_EQ(buttons.size(), 1u) << "buttons bound to " << handler;
    buttons[0]->Click();
    Play(kGameFrame);
  }

  void Play(float seconds) { AdvanceSeconds(seconds, kGameFrame); }

  platform::Input& input() { return platform::Input::Of(world()); }
  const std::string& scene() { return world().activeScene().name; }
};

}  // namespace robo::test
