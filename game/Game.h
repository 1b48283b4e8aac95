#pragma once
// The game as a whole: content in, a world ready to run out.
//
// A front end (robo run, robo play, a test) does, in this order:
//   1. LoadGameContent(dir, errors)   every problem of the content, one line each;
//                                      on any error nothing is returned and the
//                                      program should stop before a world exists
//   2. make the world, set the services it wants to choose (preferences, ad network,
//      remote configuration, calendar clock, analytics, application)
//   3. InstallGame(world, content)     statics, settings and the build list
//   4. Boot(world)                     the start-up scene, build index 0
//   5. step the world
//
// Build list (World::buildList()):
//   0 kStartupScene  consent dialog, remote ad switch, and the long-lived sound
//                    player, scene loader and advertising service
//   1 "MainMenu"     the menu panels (main menu, car, bat and robot selection, mode
//                    and level selection), the daily-rewards panel, ad placements
//   2 "GamePlay"     the level controller on the object tagged "GameController", the
//                    four forms of every character, cameras, minimap, canvases and
//                    their buttons, the ten levels' content
// Every scene button is bound to its handler by name (platform::Button::onClick), so
// a front end taps buttons and never calls handlers behind the scene's back.
//
// Every error line has the form "FILE: JSON-PATH: what is wrong", e.g.
//   "content/game.json: levels[3].killTarget: must be a whole number from 1 to 1000000 (got 0)"
// or "FILE:LINE:COLUMN: not valid JSON (...)" for text that is not JSON. Files that
// game.json names (wave sites) report under their own name.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/GameContent.h"
#include "platform/core/World.h"

namespace robo::game {

inline constexpr std::string_view kStartupScene = "Startup";
inline constexpr std::string_view kMainMenuScene = "MainMenu";
inline constexpr std::string_view kGamePlayScene = "GamePlay";

// Reads DIR/game.json and every file it names (relative paths inside DIR only).
std::optional<GameContent> LoadGameContent(const std::filesystem::path& dir, std::vector<std::string>& errors);

// The same from text already read (fuzzing, tests); `fileName` is used in messages.
// Files that the text names are read from `dir`.
std::optional<GameContent> ParseGameContent(std::string_view json, std::string_view fileName,
                                            const std::filesystem::path& dir, std::vector<std::string>& errors);

// Prepares a fresh world: the statics and settings from content (catalogue sizes,
// ad ids, store addresses), the build list above. Uses the world's services as the
// caller set them, else their defaults. Loads no scene. The content is copied; the
// caller's may go away.
void InstallGame(platform::World& world, const GameContent& content);

// Starts the game at build index 0 (the start-up scene).
void Boot(platform::World& world);

// Builds every scene of the game in a world of its own and checks the scene-data
// preconditions its components rely on; one line per problem, naming the scene,
// object and field ("GamePlay: GameController: GamePlayManager.levelmanager: ...").
// Empty when all holds. Makes and ends worlds, which resets the game's statics:
// call it before the world that runs the game is made.
std::vector<std::string> CheckGame(const GameContent& content);

}  // namespace robo::game
