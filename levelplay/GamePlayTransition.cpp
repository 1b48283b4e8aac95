// The form transformation of GamePlayManager (see GamePlayManager.h).
#include "levelplay/GamePlayManager.h"

#include "platform/core/GameObject.h"
#include "platform/kit/WeaponLauncher.h"

namespace {

// The index is unsigned because the caller counts up from 0, so only the upper bound needs a test.
// Past the end and unset both give null.
template <class T>
T* At(const std::vector<platform::Ref<T>>& list, std::size_t index) {
  return index < list.size() ? list[index].get() : nullptr;
}

// Reads the object's own flag, not the state of its parents; a missing form counts as inactive.
bool ActiveSelf(const platform::Component* form) { return form && form->gameObject().activeSelf(); }

void SetActive(platform::Component* c, bool value) {
  if (c) c->gameObject().SetActive(value);
}

// Switches the renderers and leaves the object active, so a hidden form still exists and runs.
template <class T>
void SetAllEnabled(const std::vector<platform::Ref<T>>& list, bool value) {
  for (const auto& r : list)
    if (T* c = r.get()) c->SetEnabled(value);
}

// Wraps the found components in Refs, because the lists are kept in members and used again after a
// wait.
template <class T>
std::vector<platform::Ref<T>> Collect(const platform::Component& form) {
  std::vector<platform::Ref<T>> out;
  for (T* c : form.gameObject().GetComponentsInChildren<T>()) out.emplace_back(c);
  return out;
}

// None stands for no active form and makes Transition skip the departure with its wait.
enum class Form { None, Car, Bat, Robot, FlyingCar };

// Covers the launchers in one form's tree, so an arriving form can be handled without touching the
// others.
void SetWeaponsEnabled(platform::Component* form, bool value) {
  if (!form) return;
  for (platform::WeaponLauncher* launcher : form->gameObject().GetComponentsInChildren<platform::WeaponLauncher>(true))
    launcher->SetEnabled(value);
}

}  // namespace

// The first active form wins, tested per index in the order car, bat, robot, flying car. The car
// count bounds the search, so a form at a higher index in another list is not seen.
std::string GamePlayManager::GetActiveCharacter() const {
  for (std::size_t i = 0; i < controllerCars.size(); ++i) {
    if (ActiveSelf(At(controllerCars, i))) return "CAR";
    if (ActiveSelf(At(controllerBats, i))) return "BAT";
    if (ActiveSelf(At(controllerRobots, i))) return "ROBOT";
    if (ActiveSelf(At(controllerFlyingCars, i))) return "FLYING CAR";
  }
  // Differs in case from "ROBOT" on purpose of the comparison in Transition: it matches no branch
  // there and so means that no form is active.
  return "Robot";
}

void GamePlayManager::ButtonTransformationClicked(std::string transformation) {
  const std::optional<TransformTo> target = ParseTransformRequest(transformation);
  if (!target) return;
  // Set before the sequence starts, so a pause or level end during the change already switches the
  // target's canvas.
  transformTo = *target;
  // Two sequences at once could each activate a form. The new one needs no clean-up from the old,
  // as it looks up the active form afresh.
  if (transition_.IsRunning()) StopCoroutine(transition_);
  transition_ = StartCoroutine(Transition(*target));
}

// Looks the forms up again after each wait instead of keeping pointers across it. The target is a
// parameter, so the sequence keeps its own copy. Asking for the form already active is allowed: it
// leaves and returns at its saved pose.
platform::Sequence GamePlayManager::Transition(TransformTo transformation) {
  // Step 1: the departing form.
  DisableALLWeapon();
  currentActiveCharacter = GetActiveCharacter();
  Form leaving = Form::None;
  platform::Component* departing = nullptr;
  if (currentActiveCharacter == "CAR") {
    leaving = Form::Car;
    departing = SelectedCar();
    SetActive(canvasCar.get(), false);
  } else if (currentActiveCharacter == "BAT") {
    leaving = Form::Bat;
    departing = SelectedBat();
    SetActive(canvasBat.get(), false);
  } else if (currentActiveCharacter == "ROBOT") {
    leaving = Form::Robot;
    departing = SelectedRobot();
    SetActive(canvasRobot.get(), false);
  } else if (currentActiveCharacter == "FLYING CAR") {
    leaving = Form::FlyingCar;
    departing = SelectedFlyingCar();
    SetActive(canvasFlyingCar.get(), false);
  }
  if (leaving != Form::None) {
    if (departing) {
      // Saved before the wait, so the new form appears where the change began, even if the old one
      // moves on during the half second. If the old form is missing, the previous pose stays.
      characterCurrentPosition = departing->transform().position();
      characterCurrentRotation = departing->transform().rotation();
      particles = departing->gameObject().GetComponentInChildren<platform::ParticleSystem>();
      if (particles) particles->Play();
      // The robot is drawn by skinned meshes, the other forms by plain ones, hence the two lists.
      if (leaving == Form::Robot) {
        skinRenderers = Collect<platform::SkinnedMeshRenderer>(*departing);
      } else {
        renderers = Collect<platform::MeshRenderer>(*departing);
      }
      if (leaving == Form::Bat) SetAllEnabled(renderers, false);
    }
    // The departing form is still active here. A new request during this wait finds it again and
    // repeats step 1.
    co_await halfSecondWait;

    // Step 2: the departing form goes.
    switch (leaving) {
      case Form::Car:
        SetAllEnabled(renderers, false);
        SetActive(cameraCar.get(), false);
        // The renderers must end up enabled, since the car object itself is switched off next and
        // should be visible when it returns. No wait lies between these lines.
        SetAllEnabled(renderers, true);
        SetActive(SelectedCar(), false);
        break;
      case Form::Bat:
        SetActive(cameraBat.get(), false);
        // Brings back what step 1 hid; otherwise the bat would be invisible the next time it is
        // activated.
        SetAllEnabled(renderers, true);
        SetActive(SelectedBat(), false);
        break;
      case Form::Robot:
        SetAllEnabled(skinRenderers, false);
        SetActive(cameraRobot.get(), false);
        SetAllEnabled(skinRenderers, true);
        SetActive(SelectedRobot(), false);
        break;
      case Form::FlyingCar:
        SetAllEnabled(renderers, false);
        SetAllEnabled(renderers, true);
        SetActive(cameraFlyingCar.get(), false);
        SetActive(SelectedFlyingCar(), false);
        break;
      case Form::None: break;
    }
  }

  // Step 3: the arriving form is placed.
  switch (transformation) {
    case TransformTo::TO_CAR:
      if (auto* car = SelectedCar()) car->transform().SetPositionAndRotation(characterCurrentPosition, characterCurrentRotation);
      break;
    case TransformTo::TO_BAT:
      if (auto* bat = SelectedBat()) bat->transform().SetPositionAndRotation(characterCurrentPosition, characterCurrentRotation);
      break;
    case TransformTo::TO_ROBOT:
      if (auto* robot = SelectedRobot())
        robot->transform().SetPositionAndRotation(characterCurrentPosition, characterCurrentRotation);
      break;
    case TransformTo::TO_FLYING_CAR:
      if (auto* flyingCar = SelectedFlyingCar())
        flyingCar->transform().SetPositionAndRotation(characterCurrentPosition + platform::Vector3{0.0f, 5.0f, 0.0f},
                                                      characterCurrentRotation);
      break;
  }
  // No form is active during this wait. A request made now skips the departure and uses the pose
  // already saved.
  co_await wait;

  // Step 4: view and activation.
  switch (transformation) {
    case TransformTo::TO_CAR: {
      platform::CarController* car = SelectedCar();
      // The camera gets its target before it is switched on, and a missing car clears the target.
      if (cameraCar) cameraCar->playerCar = car ? &car->transform() : nullptr;
      SetActive(cameraCar.get(), true);
      SetActive(car, true);
      // Step 1 turned the weapons off, but a resume in between may have turned launchers on again,
      // so the arriving form is switched off once more until step 5.
      SetWeaponsEnabled(car, false);
      if (map) map->target = car ? &car->gameObject() : nullptr;
      break;
    }
    case TransformTo::TO_BAT: {
      platform::FlightController* bat = SelectedBat();
      if (cameraBat) cameraBat->target = bat ? &bat->gameObject() : nullptr;
      SetActive(cameraBat.get(), true);
      SetActive(bat, true);
      SetWeaponsEnabled(bat, false);
      if (map) map->target = bat ? &bat->gameObject() : nullptr;
      break;
    }
    case TransformTo::TO_ROBOT: {
      platform::RobotController* robot = SelectedRobot();
      if (cameraRobot) cameraRobot->target = robot ? &robot->transform() : nullptr;
      SetActive(cameraRobot.get(), true);
      SetActive(robot, true);
      SetWeaponsEnabled(robot, false);
      if (map) map->target = robot ? &robot->gameObject() : nullptr;
      break;
    }
    case TransformTo::TO_FLYING_CAR: {
      platform::FlightController* flyingCar = SelectedFlyingCar();
      if (cameraFlyingCar) cameraFlyingCar->target = flyingCar ? &flyingCar->gameObject() : nullptr;
      SetActive(cameraFlyingCar.get(), true);
      SetActive(flyingCar, true);
      SetWeaponsEnabled(flyingCar, false);
      if (map) map->target = flyingCar ? &flyingCar->gameObject() : nullptr;
      break;
    }
  }
  co_await wait;

  // Step 5: controls, and the weapons with them while the level is played. A
  // level that ended meanwhile has switched the controls off for good.
  platform::Component* arrived = nullptr;
  platform::Canvas* controls = nullptr;
  // Picks the canvas and the form together, so the tests below are written once for all four
  // targets.
  switch (transformation) {
    case TransformTo::TO_CAR: controls = canvasCar.get(); arrived = SelectedCar(); break;
    case TransformTo::TO_BAT: controls = canvasBat.get(); arrived = SelectedBat(); break;
    case TransformTo::TO_ROBOT: controls = canvasRobot.get(); arrived = SelectedRobot(); break;
    case TransformTo::TO_FLYING_CAR: controls = canvasFlyingCar.get(); arrived = SelectedFlyingCar(); break;
  }
  if (!levelEnded_) SetActive(controls, true);
  // Without a pause panel the game counts as not paused.
  const bool paused = panelPause && panelPause->activeInHierarchy();
  // Under the pause panel the weapons stay off; EnableAllWeapons on resume turns them on later.
  if (!paused && !levelEnded_) SetWeaponsEnabled(arrived, true);
  // Outside the tests above, so the effect also ends when the level is over or paused.
  if (particles) particles->Stop();
}
