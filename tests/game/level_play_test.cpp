// Levels as a player meets them: a player who fights well completes level 1 and a
// wave level; one who does not fight loses them. Everything goes through the input
// a player has (movement axes, fire buttons, taps); nothing reports kills or damage
// behind the game's back.

#include <gtest/gtest.h>

#include <cmath>

#include "GameFixture.h"
#include "game/LevelWaves.h"
#include "levelplay/GamePlayManager.h"
#include "platform/kit/DestructibleTarget.h"
#include "platform/kit/EnemyAI.h"
#include "platform/kit/WeaponLauncher.h"
#include "progress/PlayerData.h"

using namespace platform;

namespace {

using robo::test::GameFixture;
using robo::test::ShippedContent;

class LevelPlayTest : public GameFixture {
 protected:
  // A returning player, straight into `level` of the level scene.
  GamePlayManager& StartLevel(int level) {
    prefs().SetInt("TermsShown", 1);
    prefs().SetInt("LevelsUnlocked", 10);
    robo::game::Boot(world());
    Play(3.0f);
    EXPECT_EQ(scene(), "MainMenu");
    PlayerData::SelectedLevelID(level);
    world().LoadScene("GamePlay");
    Play(0.2f);
    auto* manager = world().FindObjectOfType<GamePlayManager>();
    EXPECT_NE(manager, nullptr);
    Tap("ButtonObjectiveOK");
    return *manager;
  }

  // The enemy or target nearest to `from`, and whether it is an enemy agent.
  const Transform* Nearest(Vector3 from, bool& agent) {
    const Transform* best = nullptr;
    float bestDistance = 1e9f;
    auto consider = [&](const Transform& t, bool isAgent) {
      const Vector3 d = t.position() - from;
      const float distance = std::sqrt(d.x * d.x + d.z * d.z);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = &t;
        agent = isAgent;
      }
    };
    for (EnemyAI* e : world().FindObjectsOfType<EnemyAI>())
      if (!e->isDead()) consider(e->transform(), true);
    for (DestructibleTarget* t : world().FindObjectsOfType<DestructibleTarget>())
      if (!t->destroyed()) consider(t->transform(), false);
    return best;
  }

  // Holds one fire button. Switching releases the other first and presses the new
  // one a frame later, as a thumb moving between two buttons does (both fire
  // buttons drive the same shooter, so a release in the same frame would stop it).
  void Hold(const char* button) {
    if (held_ == button) return;
    if (!held_.empty()) {
      input().ReleaseButton(held_);
      held_.clear();
      return;
    }
    input().PressButton(button);
    held_ = button;
  }

  // Fights like a player who knows the game: walks up to the nearest enemy or
  // target, turns to face it, and fires rockets at enemies and the gun at targets.
  // Returns when the level has ended or `seconds` have passed.
  void FightWell(GamePlayManager& m, float seconds) {
    for (float t = 0; t < seconds && !m.levelEnded(); t += kGameFrame) {
      const Transform& self = m.controllerRobots[static_cast<std::size_t>(m.selectedRobotID)]->transform();
      bool agent = false;
      const Transform* target = Nearest(self.position(), agent);
      float h = 0, v = 0;
      if (target) {
        Vector3 d = target->position() - self.position();
        d.y = 0;
        const float distance = std::sqrt(d.x * d.x + d.z * d.z);
        const Vector3 dir = distance > 0 ? d * (1.0f / distance) : Vector3{0, 0, 1};
        const Vector3 forward = self.forward();
        const float facing = forward.x * dir.x + forward.z * dir.z;
        if (distance > 8.0f) {
          h = dir.x;
          v = dir.z;
        } else if (facing < 0.9995f) {
          h = dir.x * 0.05f;
          v = dir.z * 0.05f;
        }
        Hold(agent ? "Fire2" : "Fire1");
      }
      input().SetAxis("Horizontal", h);
      input().SetAxis("Vertical", v);
      world().Step(kGameFrame);
    }
    input().ReleaseAll();
  }

  // Stands where the level put it and never fires.
  void StandStill(GamePlayManager& m, float seconds) {
    for (float t = 0; t < seconds && !m.levelEnded(); t += kGameFrame) world().Step(kGameFrame);
  }

  std::string held_;
};

struct LevelCase {
  int level;
  float seconds;
};

class LevelOutcomes : public LevelPlayTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelOutcomes, AGoodFighterCompletesTheLevel) {
  GamePlayManager& m = StartLevel(GetParam().level);
  const int coins = PlayerData::Coins();
  FightWell(m, GetParam().seconds);
  const auto& level = ShippedContent().levels[static_cast<std::size_t>(GetParam().level)];
  ASSERT_TRUE(m.levelEnded()) << "kill points " << m.currentKillPoints << " of " << level.killTarget
                              << ", health " << m.playerCurrentHealth;
  EXPECT_TRUE(m.panelLevelComplete->activeSelf());
  EXPECT_FALSE(m.panelLevelFailed->activeSelf());
  EXPECT_GE(m.currentKillPoints, level.killTarget);
  EXPECT_GT(m.playerCurrentHealth, 0.0f);
  EXPECT_EQ(PlayerData::Coins(), coins + level.coinReward);
}

TEST_P(LevelOutcomes, APlayerWhoDoesNotFightLosesTheLevel) {
  GamePlayManager& m = StartLevel(GetParam().level);
  StandStill(m, GetParam().seconds);
  ASSERT_TRUE(m.levelEnded()) << "health " << m.playerCurrentHealth;
  EXPECT_TRUE(m.panelLevelFailed->activeSelf());
  EXPECT_FALSE(m.panelLevelComplete->activeSelf());
  EXPECT_LE(m.playerCurrentHealth, 0.0f);
  EXPECT_EQ(world().time().timeScale, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelOutcomes,
                         ::testing::Values(LevelCase{0, 120.0f}, LevelCase{1, 180.0f}, LevelCase{2, 240.0f},
                                           LevelCase{3, 300.0f}, LevelCase{4, 300.0f}, LevelCase{5, 400.0f},
                                           LevelCase{6, 400.0f}, LevelCase{7, 500.0f}, LevelCase{8, 500.0f},
                                           LevelCase{9, 600.0f}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level + 1); });

TEST_F(LevelPlayTest, AWaveLevelSpawnsItsWavesOnSchedule) {
  GamePlayManager& m = StartLevel(4);
  auto* waves = world().FindObjectOfType<robo::game::LevelWaves>();
  ASSERT_NE(waves, nullptr);
  const std::size_t placed = ShippedContent().levels[4].enemies.size();
  EXPECT_EQ(world().FindObjectsOfType<EnemyAI>().size(), placed);
  Play(6.0f);
  EXPECT_EQ(waves->started(), 1);
  EXPECT_GT(world().FindObjectsOfType<EnemyAI>().size(), placed);
  (void)m;
}

TEST_F(LevelPlayTest, AWaveDueAtOnceStartsWhenTheLevelBegins) {
  robo::game::GameContent content = ShippedContent();
  content.levels[4].waves->schedule = {{0.0f, -1}};
  robo::game::InstallGame(world(), content);
  StartLevel(4);
  Play(0.1f);
  auto* waves = world().FindObjectOfType<robo::game::LevelWaves>();
  ASSERT_NE(waves, nullptr);
  EXPECT_EQ(waves->started(), 1);
  Play(3.0f);
  EXPECT_GT(world().FindObjectsOfType<EnemyAI>().size(), content.levels[4].enemies.size())
      << "the first wave was deployed";
}

}  // namespace

namespace {

// Both fire buttons held fire both weapons; letting go of one keeps the other firing.
TEST_F(LevelPlayTest, TheTwoFireButtonsWorkTogether) {
  GamePlayManager& m = StartLevel(0);
  GameObject& robot = m.controllerRobots[0]->gameObject();
  std::vector<WeaponLauncher*> launchers = robot.GetComponentsInChildren<WeaponLauncher>();
  ASSERT_EQ(launchers.size(), 2u);
  input().PressButton("Fire1");
  input().PressButton("Fire2");
  Play(3.0f);
  EXPECT_GT(launchers[0]->shotsFired(), 5);
  EXPECT_GT(launchers[1]->shotsFired(), 0);
  input().ReleaseButton("Fire1");
  Play(kGameFrame);  // the release reaches the game in the next frame
  const int gun = launchers[0]->shotsFired(), rockets = launchers[1]->shotsFired();
  Play(3.0f);
  EXPECT_EQ(launchers[0]->shotsFired(), gun);
  EXPECT_GT(launchers[1]->shotsFired(), rockets);
}

}  // namespace

namespace {

// Same seed and input: the same level, unit for unit; another seed places the
// waves elsewhere.
class LevelDeterminism : public GameFixture {
 protected:
  std::vector<Vector3> RunWaveLevel(std::uint64_t seed) {
    Reset(seed);
    robo::game::InstallGame(world(), ShippedContent());
    prefs().SetInt("TermsShown", 1);
    robo::game::Boot(world());
    Play(3.0f);
    PlayerData::SelectedLevelID(5);
    world().LoadScene("GamePlay");
    Play(0.2f);
    Tap("ButtonObjectiveOK");
    input().SetAxis("Vertical", 1.0f);
    input().PressButton("Fire2");
    Play(20.0f);
    std::vector<Vector3> positions;
    for (EnemyAI* e : world().FindObjectsOfType<EnemyAI>()) positions.push_back(e->transform().position());
    return positions;
  }
};

TEST_F(LevelDeterminism, SameSeedSameLevelOtherSeedOtherWaves) {
  const std::vector<Vector3> first = RunWaveLevel(3);
  const std::vector<Vector3> again = RunWaveLevel(3);
  const std::vector<Vector3> other = RunWaveLevel(4);
  ASSERT_GT(first.size(), ShippedContent().levels[5].enemies.size());
  ASSERT_EQ(first.size(), again.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].x, again[i].x);
    EXPECT_EQ(first[i].z, again[i].z);
  }
  bool differs = first.size() != other.size();
  for (std::size_t i = 0; !differs && i < first.size(); ++i) differs = first[i].x != other[i].x || first[i].z != other[i].z;
  EXPECT_TRUE(differs);
}

}  // namespace
