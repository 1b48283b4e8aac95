/*
 * Adds announced amounts to three sums and rewrites the matching label after each. Handlers lists
 * the setters so that listeners can call them as responses.
 */
#include "waves/Demo/DisplayStats.h"

#include <string>

namespace Skirmora::Demo {

namespace {
void Show(const platform::Ref<platform::Text>& label, const char* prefix, int sum) {
  if (platform::Text* text = label.get()) text->text = prefix + std::to_string(sum);
}
}  // namespace

void DisplayStats::SetTotalEnemies(int amount) {
  totalEnemiesAmount += amount;
  Show(totalEnemiesText, "Total Enemies: ", totalEnemiesAmount);
}

void DisplayStats::SetDeployedEnemies(int amount) {
  deployedEnemiesAmount += amount;
  Show(deployedEnemiesText, "Deployed Enemies: ", deployedEnemiesAmount);
}

// After amounts 5 and -1 the label reads "Alive Enemies: 4".
void DisplayStats::SetAliveEnemies(int amount) {
  aliveEnemiesAmount += amount;
  Show(AliveEnemiesText, "Alive Enemies: ", aliveEnemiesAmount);
}

const platform::HandlerTable* DisplayStats::Handlers() const {
  // Static, so it is built once and the returned pointer stays valid for every instance.
  static const platform::HandlerTable table{{PLATFORM_HANDLER(DisplayStats, SetTotalEnemies),
                                             PLATFORM_HANDLER(DisplayStats, SetDeployedEnemies),
                                             PLATFORM_HANDLER(DisplayStats, SetAliveEnemies)}};
  return &table;
}

}  // namespace Skirmora::Demo
