/*
 * Turns playback requests into events for the world's output and works out playback state on
 * demand from a started flag and a start time. Play sets both and sends a Play event; isPlaying
 * and time only read them, through Elapsed. Stop clears the flag, and OnDisable goes through it
 * too.
 */
#include "platform/presentation/Audio.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace platform {

std::size_t RecordingAudioOutput::CountPlays(std::string_view clipName) const {
  return static_cast<std::size_t>(std::count_if(events_.begin(), events_.end(), [&](const AudioEvent& e) {
    return e.kind == AudioEvent::Kind::Play && e.clipName() == clipName;
  }));
}

RecordingAudioOutput* RecordingAudioOutput::Of(World& world) {
  return dynamic_cast<RecordingAudioOutput*>(&AudioOutput(world));
}

IAudioOutput& AudioOutput(World& world) {
  return world.services().GetOrAdd<IAudioOutput>([&] { return std::make_shared<RecordingAudioOutput>(); });
}

AudioEvent AudioSource::MakeEvent(AudioEvent::Kind kind) const {
  const Time& t = world().time();
  return AudioEvent{kind, id(), clip, volume, pitch, loop, t.frameCount(), t.unscaledTime()};
}

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    world().log().Warning("Can not play a disabled audio source");
    return;
  }
  if (!clip) return;
  started_ = true;
  startReal_ = world().time().realNow();
  AudioOutput(world()).Play(MakeEvent(AudioEvent::Kind::Play));
}

void AudioSource::Stop() {
  if (!started_) return;
  // Asked before started_ is cleared, since isPlaying() is false afterwards. A one-shot that has
  // already run out sends no Stop event.
  bool wasPlaying = isPlaying();
  started_ = false;
  if (wasPlaying) AudioOutput(world()).Stop(MakeEvent(AudioEvent::Kind::Stop));
}

void AudioSource::OnDisable() { Stop(); }

double AudioSource::Elapsed() const {
  // Only the size of pitch counts: at 2 or -2, three real seconds give six clip seconds.
  return MicrosToSeconds(world().time().realNow() - startReal_) * std::fabs(static_cast<double>(pitch));
}

bool AudioSource::isPlaying() const {
  if (!started_ || !clip) return false;
  if (loop) return true;
  return Elapsed() < static_cast<double>(clip->length);
}

float AudioSource::time() const {
  if (!isPlaying()) return 0.0f;
  double elapsed = Elapsed();
  double length = static_cast<double>(clip->length);
  // Wraps into the clip: 7 s elapsed in a 3 s loop reads 1. The guard avoids the NaN that fmod
  // gives for a zero length.
  if (loop) return length > 0.0 ? static_cast<float>(std::fmod(elapsed, length)) : 0.0f;
  return static_cast<float>(elapsed);
}

}  // namespace platform
