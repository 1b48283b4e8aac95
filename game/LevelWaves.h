#pragma once
// A level's waves: sits on the level's wave root (under the level definition, so it
// starts when the level's content is activated by the objective's OK) and plays the
// wave-site schedule on the level's WaveManager: at each entry's time, counted in
// scaled seconds from the start, it calls the manager's StartAllConfigWaves with
// the entry's wave through its named handler, as a scene control would. The clock
// starts one frame after the level's content started, so that the manager has
// found the level's sites (an entry at 0 starts in that frame). Scaled time: the
// schedule holds while the time scale is 0 (a failed level).
//
// It also keeps the event assets the level's wave components refer to, so they
// live exactly as long as the level scene.

#include <memory>
#include <vector>

#include "game/WaveSiteFile.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/time/Sequence.h"
#include "waves/Events/BoolEvent.h"
#include "waves/Events/IntEvent.h"
#include "waves/WaveManager.h"

namespace robo::game {

class LevelWaves : public platform::Behaviour<LevelWaves> {
 public:
  platform::Ref<Skirmora::WaveManager> manager;
  std::vector<ScheduleEntry> schedule;  // in time order
  std::shared_ptr<Skirmora::Events::BoolEvent> spawnerFinished;
  std::shared_ptr<Skirmora::Events::IntEvent> totalEnemies, deployedEnemies, aliveEnemies;

  // Entries started so far.
  int started() const { return started_; }

 protected:
  void Start() override;

 private:
  platform::Sequence Play();
  int started_ = 0;
};

}  // namespace robo::game
