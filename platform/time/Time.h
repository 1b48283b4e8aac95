#pragma once
// The world's clocks. Time is virtual: the frame loop advances both clocks by the
// duration it is given (tests and scripted runs step fixed frames; an interactive
// front end feeds measured frame durations). Clocks count whole microseconds so
// that ten frames of 0.1 s are exactly one second.

#include <cmath>
#include <cstdint>

namespace platform {

using Micros = std::int64_t;

// Saturating: a duration beyond any run (also an infinite one) becomes about
// 31,700 years, so a wait or delayed call of that length stays pending for good
// and adding it to a clock cannot overflow; NaN counts as no time.
inline Micros SecondsToMicros(double seconds) {
  constexpr double kLimitMicros = 1e18;
  if (std::isnan(seconds)) return 0;
  double us = seconds * 1e6;
  if (us >= kLimitMicros) return static_cast<Micros>(kLimitMicros);
  if (us <= -kLimitMicros) return -static_cast<Micros>(kLimitMicros);
  return static_cast<Micros>(us < 0 ? us - 0.5 : us + 0.5);
}
inline double MicrosToSeconds(Micros us) { return static_cast<double>(us) / 1e6; }

class Time {
 public:
  // Scale applied to the scaled clock; 0 stops scaled time (and scaled waits).
  float timeScale = 1.0f;

  float deltaTime() const { return deltaTime_; }                  // scaled duration of this frame
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }  // real duration of this frame
  float time() const { return static_cast<float>(MicrosToSeconds(scaledNow_)); }
  float unscaledTime() const { return static_cast<float>(MicrosToSeconds(realNow_)); }
  float realtimeSinceStartup() const { return unscaledTime(); }
  std::int64_t frameCount() const { return frameCount_; }

  Micros scaledNow() const { return scaledNow_; }
  Micros realNow() const { return realNow_; }

  // Called by the frame loop at the start of a frame.
  void BeginFrame(float unscaledSeconds) {
    if (unscaledSeconds < 0.0f) unscaledSeconds = 0.0f;
    float scale = timeScale < 0.0f ? 0.0f : timeScale;
    Micros realStep = SecondsToMicros(unscaledSeconds);
    Micros scaledStep = SecondsToMicros(static_cast<double>(unscaledSeconds) * scale);
    realNow_ += realStep;
    scaledNow_ += scaledStep;
    unscaledDeltaTime_ = static_cast<float>(MicrosToSeconds(realStep));
    deltaTime_ = static_cast<float>(MicrosToSeconds(scaledStep));
    ++frameCount_;
  }

  const std::int64_t* frameCounter() const { return &frameCount_; }

 private:
  float deltaTime_ = 0.0f;
  float unscaledDeltaTime_ = 0.0f;
  Micros scaledNow_ = 0;
  Micros realNow_ = 0;
  std::int64_t frameCount_ = 0;
};

}  // namespace platform
