#include "game/LevelWaves.h"

namespace robo::game {

void LevelWaves::Start() { StartCoroutine(Play()); }

platform::Sequence LevelWaves::Play() {
  // One frame first, so the manager has found the level's sites (it does so when it starts).
  co_await platform::NextFrame{};
  float elapsed = 0.0f;
  for (const ScheduleEntry& entry : schedule) {
    if (entry.at > elapsed) {
      co_await platform::WaitForSeconds{entry.at - elapsed};
      elapsed = entry.at;
    }
    if (manager) manager->CallHandler("StartAllConfigWaves", entry.wave);
    ++started_;
  }
}

}  // namespace robo::game
