/*
 * Checks when an audio source counts as playing and what reaches the audio output. The fixture
 * makes a source on a new object, and the tests call Play or Stop, move the world on, then compare
 * the source's own state with the events the recording output collected. The output belongs to the
 * world, so several sources in one test share one event list.
 */
#include <gtest/gtest.h>

#include "platform/presentation/Audio.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

class AudioTest : public robo::test::WorldFixture {
 protected:
  AudioSource& MakeSource(float length, float pitch = 1.0f, bool loop = false) {
    auto& go = world().CreateGameObject("Speaker");
    auto& s = go.AddComponent<AudioSource>();
    s.clip = AudioClip::Make("Beep", length);
    s.volume = 0.5f;
    s.pitch = pitch;
    s.loop = loop;
    return s;
  }
  // Dereferences the lookup directly, so it may only be used while the world's output is a
  // RecordingAudioOutput.
  RecordingAudioOutput& out() { return *RecordingAudioOutput::Of(world()); }
};

TEST_F(AudioTest, PlayIsReportedToTheOutputWithItsSettings) {
  auto& s = MakeSource(1.0f, 1.5f, true);
  StepFrames(3);
  s.Play();
  ASSERT_EQ(out().events().size(), 1u);
  const AudioEvent& e = out().events()[0];
  EXPECT_EQ(e.kind, AudioEvent::Kind::Play);
  EXPECT_EQ(e.clipName(), "Beep");
  EXPECT_EQ(e.source, s.id());
  EXPECT_FLOAT_EQ(e.volume, 0.5f);
  EXPECT_FLOAT_EQ(e.pitch, 1.5f);
  EXPECT_TRUE(e.loop);
  // A fixture frame lasts 0.1 s, so three frames give frame 3 and time 0.3.
  EXPECT_EQ(e.frame, 3);
  EXPECT_FLOAT_EQ(e.time, 0.3f);
}

TEST_F(AudioTest, PlaysForTheClipLengthOverPitchOnRealTime) {
  struct Case {
    float pitch;
    float timeScale;
    float endsAfter;
  };
  // Playing time is clip length over pitch: 1.0 / 2.0 ends after 0.5 s and 1.0 / 0.5 after 2 s.
  // The last case sets the time scale to 0 and still ends after 1 s, which shows that real time
  // counts.
  for (Case c : {Case{1.0f, 1.0f, 1.0f}, Case{2.0f, 1.0f, 0.5f}, Case{0.5f, 1.0f, 2.0f}, Case{1.0f, 0.0f, 1.0f}}) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " scale " << c.timeScale);
    Reset();
    world().time().timeScale = c.timeScale;
    auto& s = MakeSource(1.0f, c.pitch);
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    AdvanceSeconds(c.endsAfter - 0.1f);
    EXPECT_TRUE(s.isPlaying());
    // time() is the position in the clip, not the time elapsed: at pitch 2, 0.4 s of playing gives
    // 0.8.
    EXPECT_NEAR(s.time(), (c.endsAfter - 0.1f) * c.pitch, 1e-4f);
    AdvanceSeconds(0.1f);
    EXPECT_FALSE(s.isPlaying());
  }
}

TEST_F(AudioTest, PlayAgainRestartsFromTheBeginning) {
  auto& s = MakeSource(1.0f);
  s.Play();
  AdvanceSeconds(0.7f);
  s.Play();
  EXPECT_FLOAT_EQ(s.time(), 0.0f);
  AdvanceSeconds(0.7f);
  EXPECT_TRUE(s.isPlaying());  // 1.4 s after the first start
  EXPECT_EQ(out().CountPlays("Beep"), 2u);
}

TEST_F(AudioTest, LoopingPlaysUntilStopped) {
  auto& s = MakeSource(1.0f, 1.0f, true);
  s.Play();
  AdvanceSeconds(2.5f);
  EXPECT_TRUE(s.isPlaying());
  // After 2.5 s a clip of 1 s has wrapped twice and stands at 0.5.
  EXPECT_NEAR(s.time(), 0.5f, 1e-4f);
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  // Only the Play and the Stop are reported; wrapping round adds no event.
  ASSERT_EQ(out().events().size(), 2u);
  EXPECT_EQ(out().events()[1].kind, AudioEvent::Kind::Stop);
}

TEST_F(AudioTest, DeactivatingTheObjectStopsTheSource) {
  auto& s = MakeSource(5.0f);
  s.Play();
  s.gameObject().SetActive(false);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(out().events().back().kind, AudioEvent::Kind::Stop);
}

TEST_F(AudioTest, DisabledSourceOrMissingClipPlaysNothing) {
  auto& disabled = MakeSource(1.0f);
  disabled.SetEnabled(false);
  disabled.Play();
  EXPECT_FALSE(disabled.isPlaying());
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "Can not play a disabled audio source"));

  auto& empty = world().CreateGameObject("Empty").AddComponent<AudioSource>();
  empty.Play();
  EXPECT_FALSE(empty.isPlaying());
  EXPECT_TRUE(out().events().empty());
}

TEST_F(AudioTest, AnOutputSetBeforehandReceivesTheSounds) {
  auto mine = std::make_shared<RecordingAudioOutput>();
  // The output has to be set before the first sound, so that playing finds this one.
  world().services().Set<IAudioOutput>(mine);
  MakeSource(1.0f).Play();
  EXPECT_EQ(mine->CountPlays("Beep"), 1u);
  EXPECT_EQ(&AudioOutput(world()), mine.get());
}

}  // namespace
