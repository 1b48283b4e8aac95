#include "game/LevelWaves.h"

namespace robo::game {

void LevelWaves::Start() { StartCoroutine(Play()); }

platform::Sequence LevelWaves::Play() {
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
