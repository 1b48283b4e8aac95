#pragma once
// Audio: clips, sources and the output that makes them heard.
//
// A clip is an asset (a name and a length in seconds), shared by reference.
// An AudioSource component plays one clip at a time. Playback runs on the world's
// real (unscaled) clock, so sounds go on while the time scale is 0; pitch scales
// the playback speed (2 plays a clip in half its length). Nothing is advanced per
// frame: position and isPlaying() are computed from the clock when asked.
//
// What the player would hear goes to the world's IAudioOutput service. The default
// output (installed the first time a source needs one) records every start and
// stop, so tests read it and a terminal front end can show it. Replace it with
// world.services().Set<IAudioOutput>(...) before the first sound plays.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/time/Time.h"

namespace platform {

class World;

struct AudioClip {
  std::string name;
  float length = 0.0f;  // seconds at pitch 1

  static std::shared_ptr<const AudioClip> Make(std::string name, float length) {
    return std::make_shared<const AudioClip>(AudioClip{std::move(name), length});
  }
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

// One start or stop of a source, as the output receives it.
struct AudioEvent {
  enum class Kind { Play, Stop };
  Kind kind = Kind::Play;
  ObjectId source;  // the AudioSource; a Play for a source already playing restarts it
  AudioClipRef clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  std::int64_t frame = 0;  // frame number when it happened
  float time = 0.0f;       // real time when it happened

  std::string_view clipName() const { return clip ? std::string_view(clip->name) : std::string_view(); }
};

class IAudioOutput {
 public:
  virtual ~IAudioOutput() = default;
  // Start (or restart from the beginning) the event's source with its settings.
  virtual void Play(const AudioEvent& event) = 0;
  virtual void Stop(const AudioEvent& event) = 0;
};

// The default output: keeps every event in order.
class RecordingAudioOutput final : public IAudioOutput {
 public:
  void Play(const AudioEvent& event) override { events_.push_back(event); }
  void Stop(const AudioEvent& event) override { events_.push_back(event); }

  const std::vector<AudioEvent>& events() const { return events_; }
  // Play events whose clip has this name.
  std::size_t CountPlays(std::string_view clipName) const;
  void Clear() { events_.clear(); }

  // The world's output if it is a recording one (installing the default if none is set).
  static RecordingAudioOutput* Of(World& world);

 private:
  std::vector<AudioEvent> events_;
};

// The world's audio output; installs a RecordingAudioOutput when none is set.
IAudioOutput& AudioOutput(World& world);

class AudioSource : public Behaviour<AudioSource> {
 public:
  AudioSource() = default;
  // A copy takes the settings, not the playback state.
  AudioSource(const AudioSource& o)
      : Behaviour<AudioSource>(o), clip(o.clip), volume(o.volume), pitch(o.pitch), loop(o.loop) {}

  AudioClipRef clip;
  float volume = 1.0f;
  // Playback speed factor. Read when asked: a change while playing rescales the
  // time since the last Play.
  float pitch = 1.0f;
  bool loop = false;

  // Starts the clip from the beginning, also when it is already playing. Without a
  // clip nothing plays; on a disabled source (or inactive object) a warning is
  // logged and nothing plays.
  void Play();
  void Stop();
  // Playing: started, not stopped, and (unless looping) not yet past the clip's end.
  bool isPlaying() const;
  // Position in the clip, in seconds of the clip (0 when not playing).
  float time() const;

 protected:
  // Disabling a source (or deactivating or destroying its object) stops it.
  void OnDisable() override;

 private:
  AudioEvent MakeEvent(AudioEvent::Kind kind) const;
  double Elapsed() const;

  bool started_ = false;
  Micros startReal_ = 0;
};

}  // namespace platform
