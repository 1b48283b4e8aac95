/*
 * Checks that the sound manager builds one audio source per listed sound, starts sounds by name
 * and stays the single instance across scene loads. The fixture registers two scenes that each
 * create a manager, loads the first, and keeps a pointer to each manager as its scene builds it.
 * Tests call Play through the static instance or a button, then read the recording audio output
 * and the sources themselves. Tests that need a different first manager call Reset before making
 * one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/AudioManager.h"
#include "platform/presentation/Audio.h"
#include "platform/presentation/UI.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

Sound Entry(const std::string& name, const std::string& clip, float length, float volume = 1.0f, float pitch = 1.0f,
            bool loop = false) {
  Sound s;
  s.name = name;
  s.clip = AudioClip::Make(clip, length);
  s.volume = volume;
  s.pitch = pitch;
  s.loop = loop;
  return s;
}

// Tests address this list by position: 0 is the short click with its own volume and pitch, 1 the 3
// s fanfare, 2 the looping music. Reordering it breaks them.
std::vector<Sound> GameSounds() {
  return {Entry("BtnClick", "click", 0.2f, 0.8f, 1.1f), Entry("LevelComplete", "fanfare", 3.0f),
          Entry("BG", "music", 60.0f, 0.4f, 1.0f, true)};
}

class AudioManagerTest : public robo::test::WorldFixture {
 protected:
  // Loading scene 0 runs its builder before the test body, so first is set there, while second
  // stays null until a test loads "MainMenu".
  AudioManagerTest() {
    world().SetBuildList(BuildList{
        {"Start", [this](World& w) { first = &MakeManager(w, GameSounds()); }},
        {"MainMenu", [this](World& w) { second = &MakeManager(w, {Entry("BtnClick", "other click", 1.0f)}); }},
    });
    world().LoadScene(0);
  }

  // The list is filled inside the AddComponent callback because the sources already exist when
  // this returns; filling it afterwards would be too late.
  static AudioManager& MakeManager(World& w, std::vector<Sound> sounds) {
    return w.CreateGameObject("AudioManager").AddComponent<AudioManager>([&](AudioManager& m) {
      m.sounds = std::move(sounds);
    });
  }

  RecordingAudioOutput& out() { return *RecordingAudioOutput::Of(world()); }
  // Gives clip names, not sound names, in start order. It leaves the recording in place, so calls
  // within a test accumulate.
  std::vector<std::string> PlayedClips() {
    std::vector<std::string> names;
    for (const auto& e : out().events())
      if (e.kind == AudioEvent::Kind::Play) names.emplace_back(e.clipName());
    return names;
  }

  AudioManager* first = nullptr;
  AudioManager* second = nullptr;
};

TEST_F(AudioManagerTest, CreationMakesOneIdleSourcePerEntryInOrder) {
  ASSERT_EQ(AudioManager::instance.get(), first);
  auto sources = first->gameObject().GetComponents<AudioSource>();
  ASSERT_EQ(sources.size(), 3u);
  const auto expected = GameSounds();
  for (std::size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(first->sounds[i].source.get(), sources[i]);
    EXPECT_EQ(sources[i]->clip->name, expected[i].clip->name);
    EXPECT_FLOAT_EQ(sources[i]->volume, expected[i].volume);
    EXPECT_FLOAT_EQ(sources[i]->pitch, expected[i].pitch);
    EXPECT_EQ(sources[i]->loop, expected[i].loop);
    EXPECT_FALSE(sources[i]->isPlaying());
  }
  // Creating the sources must start nothing, not even the looping music.
  EXPECT_TRUE(out().events().empty());
}

TEST_F(AudioManagerTest, PlayStartsTheNamedSoundsSourceAndSoundsOverlap) {
  AudioManager::instance->Play("BG");
  AudioManager::instance->Play("BtnClick");
  EXPECT_TRUE(first->sounds[2].source->isPlaying());
  EXPECT_TRUE(first->sounds[0].source->isPlaying());
  EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"music", "click"}));
  const AudioEvent& click = out().events().back();
  EXPECT_FLOAT_EQ(click.volume, 0.8f);
  EXPECT_FLOAT_EQ(click.pitch, 1.1f);
  // One second outlasts the 0.2 s click but not the 60 s music.
  AdvanceSeconds(1.0f);
  EXPECT_FALSE(first->sounds[0].source->isPlaying());
  EXPECT_TRUE(first->sounds[2].source->isPlaying());  // looping
}

TEST_F(AudioManagerTest, ReplayRestartsTheSameSource) {
  AudioManager::instance->Play("LevelComplete");
  // At 2 s the 3 s clip is still running, so the second Play meets a busy source and must take it
  // back to time zero.
  AdvanceSeconds(2.0f);
  AudioManager::instance->Play("LevelComplete");
  EXPECT_FLOAT_EQ(first->sounds[1].source->time(), 0.0f);
  AdvanceSeconds(2.0f);
  EXPECT_TRUE(first->sounds[1].source->isPlaying());  // 4 s after the first start of a 3 s clip
  ASSERT_EQ(out().events().size(), 2u);
  EXPECT_EQ(out().events()[0].source, out().events()[1].source);
  EXPECT_EQ(first->gameObject().GetComponents<AudioSource>().size(), 3u);
}

TEST_F(AudioManagerTest, DuplicateNamesPlayOnlyTheFirstEntry) {
  // Without the Reset the manager from the start scene would still hold the instance, and the new
  // one would remove itself as a duplicate.
  Reset();
  auto& m = MakeManager(world(), {Entry("BtnClick", "first", 1.0f), Entry("BtnClick", "second", 1.0f)});
  m.Play("BtnClick");
  m.Play("BtnClick");
  EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"first", "first"}));
  EXPECT_FALSE(m.sounds[1].source->isPlaying());
}

TEST_F(AudioManagerTest, UnknownNameOnlyWarns) {
  // Names match exactly, so wrong case, a trailing space and an empty name all miss. The warning
  // repeats the name as given, hence the two spaces in the second text.
  struct Case {
    const char* name;
    const char* warning;
  } cases[] = {{"btnclick", "Sound: btnclick not found"},
               {"BtnClick ", "Sound: BtnClick  not found"},
               {"Missing", "Sound: Missing not found"},
               {"", "Sound:  not found"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log().Clear();
    AudioManager::instance->Play(c.name);
    EXPECT_TRUE(log().Contains(LogLevel::Warning, c.warning));
    EXPECT_EQ(log().entries().size(), 1u);
  }
  EXPECT_TRUE(out().events().empty());
}

TEST_F(AudioManagerTest, SurvivesSceneLoadsAndADuplicateDestroysItself) {
  AudioManager::instance->Play("BG");
  world().LoadScene("MainMenu");
  // The duplicate still exists right after the load and goes away during the next step. The Ref
  // then turns false, which the raw pointer could not show.
  Ref<AudioManager> duplicate(second);
  ASSERT_TRUE(duplicate);
  EXPECT_TRUE(second->gameObject().GetComponents<AudioSource>().empty());
  Step();
  EXPECT_FALSE(duplicate);
  EXPECT_EQ(AudioManager::instance.get(), first);
  EXPECT_EQ(world().FindObjectsOfType<AudioSource>().size(), 3u);
  EXPECT_TRUE(first->sounds[2].source->isPlaying());  // the music goes on across the switch
  AudioManager::instance->Play("BtnClick");
  EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"music", "click"}));
}

TEST_F(AudioManagerTest, AButtonBoundToPlayPlaysTheNamedSound) {
  auto& button = world().CreateGameObject("Button").AddComponent<Button>();
  button.AddListener(*first, "Play", std::string("BtnClick"));
  button.Click();
  EXPECT_EQ(PlayedClips(), (std::vector<std::string>{"click"}));
}

TEST_F(AudioManagerTest, InstanceIsResetWithTheWorld) {
  Reset();
  // The static instance must not outlive its world, or the manager made next would count as a
  // duplicate and get no sources.
  EXPECT_FALSE(AudioManager::instance);
  auto& m = MakeManager(world(), GameSounds());
  EXPECT_EQ(AudioManager::instance.get(), &m);
  EXPECT_EQ(m.gameObject().GetComponents<AudioSource>().size(), 3u);
}

}  // namespace
