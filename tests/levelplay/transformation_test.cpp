/*
 * Drives a loaded level through its GamePlayManager and checks how one playable form gives way to
 * another. A request starts a timed sequence: the old form leaves until 0.5 s, the new one is then
 * placed, appears with its camera at 0.7 s and gets its canvas and weapons at 0.9 s. The tests
 * step the world in 0.05 s frames and cut into that sequence with pauses, a finished or failed
 * level, or a second request. Play must run first where a test needs an active form, because a
 * loaded level has none until its objective is confirmed.
 */
#include <cmath>
#include <string>

#include "LevelSceneFixture.h"
#include "support/Expect.h"

using namespace platform;
using robo::test::LevelScene;

namespace {

constexpr float kDt = 0.05f;  // every step of the transformation falls on a frame

class Transformation : public robo::test::LevelSceneFixture {
 protected:
  // Confirming the objective brings up the robot, so a test starts from an active form. The edit
  // goes to LoadLevel, ahead of that confirmation.
  void Play(robo::test::SceneEdit edit = {}) {
    LoadLevel(0, std::move(edit));
    gpm().ButtonObjectiveOK();
    Step(kDt);
  }
  // Runs a request to its end.
  void Become(const char* form) {
    // One second covers the 0.9 s sequence, so on return the new form has its controls, provided
    // nothing stops the sequence midway.
    gpm().ButtonTransformationClicked(form);
    AdvanceSeconds(1.0f, kDt);
  }
  // A null object counts as off, so a false result does not prove that the object exists.
  static bool On(const GameObject* o) { return o && o->activeSelf(); }
  template <class T>
  static bool On(const Ref<T>& c) { return c && c->gameObject().activeSelf(); }
  // Counts over the four kinds of form together; a result of 1 means that no form was left behind
  // by a transition.
  int ActiveForms() {
    int n = 0;
    for (auto* list : {&s.robots, &s.cars, &s.bats, &s.flyingCars})
      for (auto* o : *list) n += On(o) ? 1 : 0;
    return n;
  }
  // Find and GetComponent are dereferenced unchecked: the form needs a child named "Effect" that
  // still has its ParticleSystem.
  ParticleSystem& Effect(GameObject* form) { return *form->transform().Find("Effect")->gameObject().GetComponent<ParticleSystem>(); }
};

TEST_F(Transformation, RobotToCarFrameByFrameWithTheDefaultWait) {
  Play();
  GamePlayManager& g = gpm();
  GameObject* robot = s.robots[0];
  GameObject* car = s.cars[0];
  // A pose away from the origin and turned by 40 degrees, so that a car left at a default pose
  // cannot pass for one placed on the robot.
  robot->transform().SetPositionAndRotation({3.0f, 0.0f, 7.0f}, Quaternion::Euler(0.0f, 40.0f, 0.0f));
  const Vector3 pose = robot->transform().position();
  const Quaternion turn = robot->transform().rotation();
  g.ButtonTransformationClicked("TO_CAR");
  // These checks run before any step: the request itself hides the canvas, starts the effect and
  // disables the weapons, while the robot remains the current character.
  EXPECT_EQ(g.transformTo, TransformTo::TO_CAR);
  EXPECT_EQ(g.currentActiveCharacter, "ROBOT");
  EXPECT_FALSE(On(g.canvasRobot));
  EXPECT_TRUE(Effect(robot).isPlaying());
  EXPECT_EQ(g.skinRenderers.size(), 2u);
  for (auto* launcher : world().FindObjectsOfType<WeaponLauncher>()) EXPECT_FALSE(launcher->enabled());

  for (int frame = 1; frame <= 24; ++frame) {
    Step(kDt);
    // The small addition keeps a frame on its boundary despite float rounding: frame 10 gives
    // about 0.5001 and counts as arriving, frame 9 gives 0.4501 and is still leaving.
    const float t = static_cast<float>(frame) * kDt + 1e-4f;
    SCOPED_TRACE("t = " + std::to_string(t));
    if (t < 0.5f) {  // leaving
      EXPECT_TRUE(On(robot));
      EXPECT_TRUE(On(g.cameraRobot));
      EXPECT_FALSE(On(car));
      EXPECT_FALSE(On(g.canvasRobot));
    } else if (t < 0.7f) {  // arriving: placed, nothing shown
      EXPECT_FALSE(On(robot));
      EXPECT_FALSE(On(g.cameraRobot));
      EXPECT_FALSE(On(car));
      EXPECT_FALSE(On(g.cameraCar));
      robo::test::ExpectNear(car->transform().position(), pose);
      EXPECT_LT(Quaternion::Angle(car->transform().rotation(), turn), 0.01f);
      // The robot is inactive by now, so the search needs true to include inactive objects. Its
      // renderers must be enabled again here, or the robot would be invisible when it next
      // returns.
      for (auto* r : robot->GetComponentsInChildren<SkinnedMeshRenderer>(true)) EXPECT_TRUE(r->enabled());
    } else if (t < 0.9f) {  // showing
      EXPECT_TRUE(On(car));
      EXPECT_TRUE(On(g.cameraCar));
      EXPECT_EQ(g.cameraCar->playerCar.get(), &car->transform());
      EXPECT_EQ(g.map->target.get(), car);
      EXPECT_FALSE(On(g.canvasCar));
      EXPECT_EQ(g.GetActiveCharacter(), "CAR");
    } else {  // the car
      EXPECT_TRUE(On(car));
      EXPECT_TRUE(On(g.canvasCar));
      EXPECT_FALSE(g.particles->isPlaying());
    }
  }
  EXPECT_EQ(ActiveForms(), 1);
  // Only launchers of active objects were switched off; the car's kept its state.
  EXPECT_FALSE(robot->GetComponent<WeaponLauncher>()->enabled());
  EXPECT_TRUE(car->GetComponent<WeaponLauncher>()->enabled());
}

// A form that comes back fires again: its weapons are switched on with its
// controls, unless the game is paused or over by then.
TEST_F(Transformation, TheArrivingFormsWeaponsComeOnWithItsControls) {
  Play();
  // Reads the component's own enabled flag, which can be asked of an inactive form too.
  auto launcherOn = [](GameObject* form) { return form->GetComponent<WeaponLauncher>()->enabled(); };
  Become("TO_CAR");
  Become("TO_ROBOT");
  EXPECT_TRUE(launcherOn(s.robots[0]));
  EXPECT_FALSE(launcherOn(s.cars[0]));
  Become("TO_CAR");
  EXPECT_TRUE(launcherOn(s.cars[0]));
  EXPECT_FALSE(launcherOn(s.robots[0]));

  gpm().ButtonTransformationClicked("TO_ROBOT");
  // At 0.6 s the robot is placed but not yet shown. The pause does not stop the sequence, so the
  // robot still appears, and only its weapons wait for the resume.
  AdvanceSeconds(0.6f, kDt);
  gpm().ButtonPauseClicked();
  AdvanceSeconds(1.0f, kDt);
  EXPECT_TRUE(On(s.robots[0]));
  EXPECT_FALSE(launcherOn(s.robots[0]));  // paused: the weapons stay off
  gpm().ButtonResumeClicked();
  // No step lies between the resume and this check: resuming enables the weapons itself.
  EXPECT_TRUE(launcherOn(s.robots[0]));

  gpm().ButtonTransformationClicked("TO_BAT");
  AdvanceSeconds(0.6f, kDt);
  // Reaching the required points completes the level at 0.6 s, between placing and showing. The
  // bat still appears, but the last step must not hand out controls.
  gpm().AddRewardPoints(gpm().levelManager->requiredKillPonts);
  AdvanceSeconds(1.0f, kDt);
  EXPECT_TRUE(On(s.bats[0]));
  EXPECT_FALSE(launcherOn(s.bats[0]));  // the level is over
  EXPECT_FALSE(On(gpm().canvasBat));    // and its controls stay off
  EXPECT_TRUE(gpm().panelLevelComplete->activeSelf());
}

TEST_F(Transformation, WithoutAnActiveFormTheNewFormIsPlacedAtOnce) {
  LoadLevel(0);  // objective not yet confirmed: no form
  GamePlayManager& g = gpm();
  // With no form to leave, the 0.5 s leaving phase drops out. The later gaps stay the same: shown
  // after 0.2 s, controls after 0.4 s.
  g.ButtonTransformationClicked("TO_CAR");
  EXPECT_EQ(g.currentActiveCharacter, "Robot");
  robo::test::ExpectNear(s.cars[0]->transform().position(), Vector3::zero());
  StepFrames(3, kDt);
  EXPECT_FALSE(On(s.cars[0]));
  Step(kDt);  // 0.2 s
  EXPECT_TRUE(On(s.cars[0]));
  EXPECT_FALSE(On(g.canvasCar));
  StepFrames(4, kDt);  // 0.4 s
  EXPECT_TRUE(On(g.canvasCar));
}

TEST_F(Transformation, TheFlyingCarRisesFiveUnitsAndTheRobotLandsWhereItFlew) {
  Play();
  // The robot starts at height 1, so the expected 6 shows a rise of five units from where it stood
  // rather than a fixed height of 5.
  s.robots[0]->transform().SetPositionAndRotation({2.0f, 1.0f, 3.0f}, Quaternion::Euler(0.0f, 120.0f, 0.0f));
  Become("TO_FLYING_CAR");
  GameObject* flyingCar = s.flyingCars[0];
  EXPECT_TRUE(On(flyingCar));
  robo::test::ExpectNear(flyingCar->transform().position(), {2.0f, 6.0f, 3.0f});
  EXPECT_LT(Quaternion::Angle(flyingCar->transform().rotation(), Quaternion::Euler(0.0f, 120.0f, 0.0f)), 0.01f);
  EXPECT_TRUE(On(gpm().cameraFlyingCar));
  EXPECT_TRUE(On(gpm().canvasFlyingCar));
  EXPECT_EQ(gpm().GetActiveCharacter(), "FLYING CAR");

  // Moves the flying car after its arrival: the robot has to take over the current position, and
  // the five units are not subtracted on the way back.
  flyingCar->transform().SetPosition({-4.0f, 17.0f, 9.0f});
  Become("TO_ROBOT");
  EXPECT_TRUE(On(s.robots[0]));
  EXPECT_FALSE(On(flyingCar));
  robo::test::ExpectNear(s.robots[0]->transform().position(), {-4.0f, 17.0f, 9.0f});
  // Leaving the flying car switches its camera off, as leaving any other form does.
  EXPECT_FALSE(On(gpm().cameraFlyingCar));
  EXPECT_TRUE(On(gpm().cameraRobot));
  EXPECT_EQ(ActiveForms(), 1);
}

TEST_F(Transformation, TheBatVanishesAtTheRequestAndItsRenderersComeBackForNextTime) {
  Play();
  Become("TO_BAT");
  GameObject* bat = s.bats[0];
  ASSERT_TRUE(On(bat));
  EXPECT_EQ(gpm().cameraBat->target.get(), bat);
  gpm().ButtonTransformationClicked("TO_CAR");
  auto meshes = bat->GetComponentsInChildren<MeshRenderer>();
  // Fixing the count first keeps the loop below from passing on an empty list.
  ASSERT_EQ(meshes.size(), 2u);
  for (auto* r : meshes) EXPECT_FALSE(r->isVisible());
  // Leaving ends at 0.5 s. The bat is inactive from then on, so its renderers are found only with
  // true.
  AdvanceSeconds(0.5f, kDt);
  EXPECT_FALSE(On(bat));
  EXPECT_FALSE(On(gpm().cameraBat));
  for (auto* r : bat->GetComponentsInChildren<MeshRenderer>(true)) EXPECT_TRUE(r->enabled());
}

TEST_F(Transformation, TheFlyingCarIsTheSelectedCarsOwn) {
  // Chosen before the level loads. Index 2 differs from the first car, so a flying car picked by
  // default would be noticed.
  PlayerData::SelectedCarID(2);
  Play();
  Become("TO_FLYING_CAR");
  EXPECT_TRUE(On(s.flyingCars[2]));
  EXPECT_FALSE(On(s.flyingCars[0]));
  EXPECT_EQ(gpm().cameraFlyingCar->target.get(), s.flyingCars[2]);
  EXPECT_EQ(gpm().map->target.get(), s.flyingCars[2]);
}

TEST_F(Transformation, AnUnknownRequestChangesNothing) {
  Play();
  // The texts differ from a valid request by case, by word or by one trailing space: only an exact
  // match is accepted.
  for (const char* text : {"to_car", "TO_BOAT", "", "CAR", "TO_CAR "}) {
    gpm().ButtonTransformationClicked(text);
    EXPECT_EQ(gpm().transformTo, TransformTo::TO_ROBOT) << text;
  }
  AdvanceSeconds(1.0f, kDt);
  EXPECT_TRUE(On(s.robots[0]));
  EXPECT_TRUE(On(gpm().canvasRobot));
  EXPECT_EQ(ActiveForms(), 1);
}

TEST_F(Transformation, PausingDuringATransitionSwitchesTheArrivingFormsControls) {
  Play();
  gpm().ButtonTransformationClicked("TO_BAT");
  // At 0.6 s the bat is already the current character though not yet visible, so pause and resume
  // act on its canvas and not on the robot's.
  AdvanceSeconds(0.6f, kDt);
  gpm().ButtonPauseClicked();
  EXPECT_FALSE(On(gpm().canvasBat));
  gpm().ButtonResumeClicked();
  EXPECT_TRUE(On(gpm().canvasBat));  // before the transition's own last step
  EXPECT_FALSE(On(s.bats[0]));
  AdvanceSeconds(0.5f, kDt);
  EXPECT_TRUE(On(s.bats[0]));
  EXPECT_TRUE(On(gpm().canvasBat));
}

TEST_F(Transformation, AFailedLevelFreezesARunningTransition) {
  Play();
  gpm().ButtonTransformationClicked("TO_CAR");
  AdvanceSeconds(0.2f, kDt);
  // The damage fails the level while the robot is still leaving. Three further seconds would be
  // ample for the whole sequence, yet the robot stays, unlike under a pause, where the sequence
  // runs on.
  gpm().PlayerDamage(100);
  AdvanceSeconds(3.0f, kDt);
  EXPECT_TRUE(On(s.robots[0]));
  EXPECT_FALSE(On(s.cars[0]));
}

// One moment for a second request, with the name of the phase it falls into.
struct SecondRequestCase {
  const char* name;
  float at;  // seconds after the first request
};

// Adds a parameter to the fixture, so Play, On and ActiveForms stay available to the parameterised
// test.
class SecondRequest : public Transformation, public ::testing::WithParamInterface<SecondRequestCase> {};

TEST_P(SecondRequest, TheLatestRequestWinsAndOneFormRemains) {
  Play();
  s.robots[0]->transform().SetPosition({5.0f, 0.0f, 5.0f});
  gpm().ButtonTransformationClicked("TO_CAR");
  AdvanceSeconds(GetParam().at, kDt);
  gpm().ButtonTransformationClicked("TO_BAT");
  EXPECT_EQ(gpm().transformTo, TransformTo::TO_BAT);
  // Counted from the second request, 1.5 s outlasts a full 0.9 s sequence. A step left over from
  // the first request would show up as an active car, camera or canvas below.
  AdvanceSeconds(1.5f, kDt);
  EXPECT_TRUE(On(s.bats[0]));
  EXPECT_EQ(ActiveForms(), 1);
  EXPECT_TRUE(On(gpm().canvasBat));
  EXPECT_FALSE(On(gpm().canvasCar));
  EXPECT_FALSE(On(gpm().canvasRobot));
  EXPECT_TRUE(On(gpm().cameraBat));
  EXPECT_FALSE(On(gpm().cameraCar));
  EXPECT_FALSE(On(gpm().cameraRobot));
  EXPECT_EQ(gpm().map->target.get(), s.bats[0]);
  // The robot's position must survive the interruption, also when the car had already taken it
  // over.
  robo::test::ExpectNear(s.bats[0]->transform().position(), {5.0f, 0.0f, 5.0f});
}

// The times fall inside the phases 0 to 0.5, 0.5 to 0.7 and 0.7 to 0.9 s. The lambda puts the
// phase name at the end of the test name in place of an index.
INSTANTIATE_TEST_SUITE_P(During, SecondRequest,
                         ::testing::Values(SecondRequestCase{"Leaving", 0.25f}, SecondRequestCase{"Arriving", 0.6f},
                                           SecondRequestCase{"Showing", 0.8f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Transformation, RobotToRobotLeavesAndReentersAtTheSamePose) {
  Play();
  s.robots[0]->transform().SetPosition({1.0f, 0.0f, 2.0f});
  gpm().ButtonTransformationClicked("TO_ROBOT");
  // At 0.55 s the leaving phase is over: the robot is switched off even though it is also the form
  // that arrives.
  AdvanceSeconds(0.55f, kDt);
  EXPECT_FALSE(On(s.robots[0]));
  AdvanceSeconds(0.5f, kDt);
  EXPECT_TRUE(On(s.robots[0]));
  EXPECT_TRUE(On(gpm().canvasRobot));
  robo::test::ExpectNear(s.robots[0]->transform().position(), {1.0f, 0.0f, 2.0f});
}

TEST_F(Transformation, AFormWithoutAnEffectStillTransforms) {
  Play([](GamePlayManager&, LevelScene& s, World& w) {
    // Only the particle component is removed; the child named "Effect" stays.
    w.DestroyImmediate(*s.cars[0]->transform().Find("Effect")->gameObject().GetComponent<ParticleSystem>());
  });
  Become("TO_CAR");
  gpm().ButtonTransformationClicked("TO_ROBOT");
  // The car is the leaving form here, so this request finds no effect to play, and the sequence
  // must run on without one.
  EXPECT_EQ(gpm().particles.get(), nullptr);
  AdvanceSeconds(1.0f, kDt);
  EXPECT_TRUE(On(s.robots[0]));
  EXPECT_EQ(ActiveForms(), 1);
}

}  // namespace
