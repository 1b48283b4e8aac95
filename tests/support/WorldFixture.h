#pragma once
// A fresh world per test: in-memory preferences, a captured log, fixed frames on
// virtual time. Making the world resets every static the game keeps.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/Engine.h"

namespace robo::test {

class WorldFixture : public ::testing::Test {
 protected:
  static constexpr float kFrame = 0.1f;

  WorldFixture() { Reset(); }

  // Drops the current world and makes a new one (with the given seed).
  void Reset(std::uint64_t seed = 1, int asyncLoadFrames = 5) {
    world_.reset();
    prefs_ = std::make_shared<platform::MemoryPreferences>();
    platform::WorldOptions options;
    options.seed = seed;
    options.asyncLoadFrames = asyncLoadFrames;
    options.preferences = prefs_;
    world_.emplace(options);
    log_ = std::make_shared<platform::CapturedLogSink>();
    world_->log().AddSink(log_);
  }

  platform::World& world() { return *world_; }
  platform::MemoryPreferences& prefs() { return *prefs_; }
  platform::CapturedLogSink& log() { return *log_; }

  void Step(float seconds = kFrame) { world_->Step(seconds); }
  void StepFrames(int frames, float seconds = kFrame) { world_->StepFrames(frames, seconds); }
  // Steps fixed frames until at least `seconds` of real time have passed.
  void AdvanceSeconds(float seconds, float frame = kFrame) { world_->Advance(seconds, frame); }

 private:
  std::shared_ptr<platform::MemoryPreferences> prefs_;
  std::shared_ptr<platform::CapturedLogSink> log_;
  std::optional<platform::World> world_;
};

}  // namespace robo::test
