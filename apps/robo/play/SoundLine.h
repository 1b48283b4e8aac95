#pragma once
// What the player would hear, as the terminal shows it: the world's audio output
// (platform/presentation/Audio.h) replaced by one that keeps the names of the
// sounds as they start (the sound player's entry names, else the clip names). The status line shows the sounds started in the last few
// real seconds, newest last; with the bell on, "LevelComplete" also rings the
// terminal bell once per start.

#include <string>
#include <vector>

#include "platform/presentation/Audio.h"

namespace robo::play {

class SoundLine final : public platform::IAudioOutput {
 public:
  static constexpr float kShownSeconds = 3.0f;

  explicit SoundLine(bool bellOnLevelComplete) : bell_(bellOnLevelComplete) {}

  // Makes one and installs it as the world's audio output.
  static SoundLine& Install(platform::World& world, bool bellOnLevelComplete);

  void Play(const platform::AudioEvent& event) override;
  void Stop(const platform::AudioEvent& /*event*/) override {}

  // "Sound: BG, BtnClick", or empty when nothing started lately (real time `now`).
  std::string Text(float now) const;
  // Bells due since the last call.
  int TakeBells();
  const std::vector<std::string>& started() const { return started_; }

 private:
  struct Recent {
    std::string name;
    float time;
  };
  bool bell_;
  int bells_ = 0;
  std::vector<Recent> recent_;
  std::vector<std::string> started_;
};

}  // namespace robo::play
