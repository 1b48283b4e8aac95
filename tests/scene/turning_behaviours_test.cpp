// LookAtCamera, Rotate, Rotator and SetRotation.

#include "platform/presentation/Camera.h"
#include "scene/LookAtCamera.h"
#include "scene/Rotate.h"
#include "scene/Rotator.h"
#include "scene/SetRotation.h"
#include "support/Expect.h"
#include "support/WorldFixture.h"

using namespace platform;

namespace {

constexpr float kFrame50 = 0.02f;  // 50 frames per second

using robo::test::ExpectNear;

// Compares where the rotations send the forward and up axes (an angle between two
// float quaternions cannot resolve much below 0.04 degrees).
void ExpectSameRotation(Quaternion a, Quaternion b) {
  // Two perpendicular axes fix a rotation completely. Comparing them also treats q and -q as
  // equal, which they are as rotations, where comparing components would not.
  ExpectNear(a * Vector3::forward(), b * Vector3::forward());
  ExpectNear(a * Vector3::up(), b * Vector3::up());
}

class TurningBehaviours : public robo::test::WorldFixture {
 protected:
  Camera& MakeCamera(const char* name, Vector3 at, bool main) {
    auto& go = world().CreateGameObject(name);
    // The tag is what makes a camera the main one, and it is set before the component is added.
    if (main) go.tag = "MainCamera";
    go.transform().SetPosition(at);
    return go.AddComponent<Camera>();
  }
  LookAtCamera& MakeLooker(Camera* camera, bool onlyOnAwake) {
    auto& go = world().CreateGameObject("looker");
    go.transform().SetPosition({0, 0, 0});
    // Both fields are set in the setup callback, so they are in place before the component first
    // runs.
    return go.AddComponent<LookAtCamera>([&](LookAtCamera& l) {
      l.lookAtCamera = camera;
      l.lookOnlyOnAwake = onlyOnAwake;
    });
  }
};

TEST_F(TurningBehaviours, LookAtCameraFollowsTheCameraEveryFrame) {
  Camera& camera = MakeCamera("cam", {0, 5, 10}, false);
  LookAtCamera& looker = MakeLooker(&camera, false);
  Step();
  // The looker sits at the origin, so the direction to the camera is simply the camera's position,
  // normalized.
  ExpectNear(looker.transform().forward(), Vector3(0, 5, 10).normalized());
  EXPECT_NEAR(looker.transform().right().y, 0.0f, 1e-5f);  // world up: no roll
  EXPECT_GT(looker.transform().up().y, 0.0f);
  camera.transform().SetPosition({-10, 0, 0});
  Step();
  ExpectNear(looker.transform().forward(), Vector3(-1, 0, 0));
}

TEST_F(TurningBehaviours, LookAtCameraOnlyOnAwakeFacesOnceAtStart) {
  Camera& camera = MakeCamera("cam", {10, 0, 0}, false);
  LookAtCamera& looker = MakeLooker(&camera, true);
  Step();
  ExpectNear(looker.transform().forward(), Vector3(1, 0, 0));
  camera.transform().SetPosition({0, 0, -10});
  StepFrames(5);
  ExpectNear(looker.transform().forward(), Vector3(1, 0, 0));
}

TEST_F(TurningBehaviours, LookAtCameraFallsBackToTheMainCamera) {
  // Made first and placed in another direction, so a fallback that took the first camera it found
  // would face -z and fail.
  MakeCamera("other", {0, 0, -10}, false);
  MakeCamera("main", {10, 0, 0}, true);
  LookAtCamera& looker = MakeLooker(nullptr, false);
  Step();
  ExpectNear(looker.transform().forward(), Vector3(1, 0, 0));
  // The camera found as fallback is stored in the component's own field.
  EXPECT_EQ(looker.lookAtCamera->name(), "main");

  // A configured camera wins over the main one.
  Camera& chosen = MakeCamera("chosen", {0, 0, -10}, false);
  LookAtCamera& second = MakeLooker(&chosen, false);
  Step();
  ExpectNear(second.transform().forward(), Vector3(0, 0, -1));
}

TEST_F(TurningBehaviours, LookAtCameraWithoutAnyCameraLeavesTheObjectAlone) {
  LookAtCamera& looker = MakeLooker(nullptr, false);
  // Any recognisable rotation other than the identity will do; with no camera it has to survive
  // the frames unchanged.
  looker.transform().SetRotation(Quaternion::Euler(0, 30, 0));
  StepFrames(3);
  ExpectSameRotation(looker.transform().rotation(), Quaternion::Euler(0, 30, 0));
  // The camera is looked up at start only: a main camera made later is not picked up.
  MakeCamera("late", {10, 0, 0}, true);
  StepFrames(3);
  ExpectSameRotation(looker.transform().rotation(), Quaternion::Euler(0, 30, 0));
  EXPECT_EQ(log().CountLevel(LogLevel::Error), 0u);
}

TEST_F(TurningBehaviours, RotateAddsTwoDegreesPerFrameAboutTheVerticalAt50Fps) {
  // Tilted starts matter: only with them do a turn about the world vertical and one about the
  // object's own up axis give different results.
  const Vector3 starts[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 20}, {-60, 200, 15}, {80, -10, -45}};
  for (Vector3 start : starts) {
    Reset();
    auto& go = world().CreateGameObject("spinner");
    go.transform().SetEulerAngles(start);
    const Quaternion q0 = go.transform().rotation();
    Rotate& rotate = go.AddComponent<Rotate>();
    for (int frame = 1; frame <= 100; ++frame) {
      float before = rotate.angle.y;
      Step(kFrame50);
      SCOPED_TRACE("start (" + std::to_string(start.x) + ", " + std::to_string(start.y) + ", " +
                   std::to_string(start.z) + "), frame " + std::to_string(frame));
      // The first frame's change in the angle field is not compared; the rotation check below
      // still covers that frame.
      if (frame > 1) {
        EXPECT_NEAR(rotate.angle.y - before, 2.0f, 1e-4f);
      }
      // The turn is multiplied on the left, so it is about the world's vertical axis, after the
      // starting rotation. At frame 100 it has reached 200 degrees.
      ExpectSameRotation(go.transform().rotation(), Quaternion::AngleAxis(2.0f * frame, Vector3::up()) * q0);
    }
  }
}

TEST_F(TurningBehaviours, RotatorTurnsAboutItsOwnUpAxis) {
  struct Case {
    float speed;
    Vector3 startEuler;
  };
  const Case cases[] = {{90, {0, 0, 0}}, {-90, {0, 0, 0}}, {45, {30, 0, 0}}, {-120, {20, 60, -35}}, {0, {10, 0, 0}}};
  for (const auto& c : cases) {
    Reset();
    auto& go = world().CreateGameObject("rotator");
    go.transform().SetEulerAngles(c.startEuler);
    const Quaternion q0 = go.transform().rotation();
    const Vector3 up0 = go.transform().up();
    go.AddComponent<Rotator>([&](Rotator& r) { r.speed = c.speed; });
    // 50 frames of 0.02 s make one second, so the angle turned in degrees equals the speed.
    StepFrames(50, kFrame50);  // one second
    SCOPED_TRACE("speed " + std::to_string(c.speed));
    // Here the turn is on the right of the starting rotation, which makes it a turn about the
    // object's own up axis; that axis must therefore stay where it was.
    ExpectSameRotation(go.transform().rotation(), q0 * Quaternion::AngleAxis(c.speed, Vector3::up()));
    ExpectNear(go.transform().up(), up0);
  }
  // Direction: a positive speed turns forward toward +x, a negative one toward -x.
  for (float speed : {90.0f, -90.0f}) {
    Reset();
    auto& go = world().CreateGameObject("rotator");
    go.AddComponent<Rotator>([&](Rotator& r) { r.speed = speed; });
    StepFrames(50, kFrame50);
    // A quarter turn about up takes forward from +z to +x at 90 degrees per second, and to -x at
    // -90.
    ExpectNear(go.transform().forward(), Vector3(speed > 0 ? 1.0f : -1.0f, 0, 0));
  }
}

TEST_F(TurningBehaviours, SetRotationValueSetsTheWorldRotation) {
  auto& parent = world().CreateGameObject("parent");
  // The turned parent separates world from local rotation: setting the wanted value as local would
  // give the parent's 90 degrees combined with it.
  parent.transform().SetRotation(Quaternion::Euler(0, 90, 0));
  auto& child = world().CreateGameObject("child", &parent.transform());
  const Quaternion wanted = Quaternion::Euler(10, 20, 30);
  SetRotation& setter = child.AddComponent<SetRotation>([&](SetRotation& s) { s.rotaion = wanted; });
  Step();
  ExpectSameRotation(child.transform().rotation(), Quaternion::Euler(0, 90, 0));  // nothing until called
  // The handler is invoked by its name as a string, so renaming the method breaks this call at run
  // time and not at compile time.
  ASSERT_TRUE(setter.CallHandler("SetRotationValue"));
  ExpectSameRotation(child.transform().rotation(), wanted);
}

}  // namespace
