#pragma once
// Running totals of the counts the spawners announce, shown in three labels.
// Each setter adds its amount (negative amounts subtract) and shows the prefix
// followed by the new sum: "Total Enemies: ", "Deployed Enemies: ",
// "Alive Enemies: ". Meant as responses of int listeners on the spawners'
// eventTotalEnemies, eventDeployedEnemies and eventAliveEnemies. A label that is
// not set is skipped; the sum still counts.

#include "platform/core/Component.h"
#include "platform/core/Handlers.h"
#include "platform/core/Object.h"
#include "platform/presentation/UI.h"

namespace Skirmora::Demo {

class DisplayStats final : public platform::Behaviour<DisplayStats> {
 public:
  DisplayStats() = default;
  // A copy takes the labels; its sums start at 0.
  DisplayStats(const DisplayStats& o)
      : Behaviour(o),
        totalEnemiesText(o.totalEnemiesText),
        deployedEnemiesText(o.deployedEnemiesText),
        AliveEnemiesText(o.AliveEnemiesText) {}

  platform::Ref<platform::Text> totalEnemiesText;
  platform::Ref<platform::Text> deployedEnemiesText;
  platform::Ref<platform::Text> AliveEnemiesText;

  int totalEnemiesAmount = 0;
  int deployedEnemiesAmount = 0;
  int aliveEnemiesAmount = 0;

  void SetTotalEnemies(int amount);
  void SetDeployedEnemies(int amount);
  void SetAliveEnemies(int amount);

  const platform::HandlerTable* Handlers() const override;
};

}  // namespace Skirmora::Demo
