/*
 * Keeps the wave components on one object in line with the chosen types. Each of the four methods
 * that manage a component group compares the choice with the previous one, removes what no longer
 * fits, adds the replacement, then finds the result again on the object and records the choice.
 * The references to current components decide what gets removed, so they must be refreshed after
 * every change. Separately, UpdateScriptReferences fetches the start point, spawner and formation
 * interfaces, first on start.
 */
#include "waves/WaveConfigurator.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "waves/EndPoints/EndPoint.h"
#include "waves/Formations/SquareGroupFormation.h"
#include "waves/SpawnerPickers/ISpawnerPicker.h"
#include "waves/SpawnerPickers/InOrderSpawner.h"
#include "waves/SpawnerPickers/RandomGuaranteedSpawner.h"
#include "waves/SpawnerPickers/ReverseOrderSpawner.h"
#include "waves/Spawners/PerWaveCustom.h"
#include "waves/Spawners/PerWaveRandomPool.h"
#include "waves/Spawners/TimedSpawner.h"
#include "waves/StartPointPickers/IStartPointPicker.h"
#include "waves/StartPointPickers/InOrderStartPoint.h"
#include "waves/StartPointPickers/RandomGuaranteedStartPoint.h"
#include "waves/StartPointPickers/RandomStartPoint.h"
#include "waves/StartPointPickers/ReverseOrderStartPoint.h"
#include "waves/StartPoints/ListOfBoxes.h"
#include "waves/StartPoints/ListOfSpheres.h"
#include "waves/StartPoints/ListOfTransforms.h"

namespace Skirmora {

using platform::Component;
using platform::Ref;

namespace {
// The first component on `object` that implements I, as a component reference.
template <class I>
Ref<Component> FirstImplementing(const platform::GameObject& object) {
  // Interfaces such as IStartPointPicker have no Component base, so the cast goes sideways through
  // the complete object and needs its runtime type. A null pointer stays null.
  return Ref<Component>(dynamic_cast<Component*>(object.GetComponent<I>()));
}
}  // namespace

// The component and script references are not taken over, since they refer to components on the
// source's object. A new choice field has to be added to this list by hand, or copies lose it.
WaveConfigurator::WaveConfigurator(const WaveConfigurator& o)
    : Behaviour(o),
      startPointType(o.startPointType),
      startPointPickerType(o.startPointPickerType),
      spawnerType(o.spawnerType),
      spawnerPickerType(o.spawnerPickerType),
      endPointsType(o.endPointsType),
      formationType(o.formationType),
      prevStartPointType(o.prevStartPointType),
      prevStartPointPickerType(o.prevStartPointPickerType),
      prevSpawnerType(o.prevSpawnerType),
      prevSpawnerPickerType(o.prevSpawnerPickerType),
      prevEndPointsType(o.prevEndPointsType),
      prevFormationType(o.prevFormationType),
      needSpawnerPicker(o.needSpawnerPicker) {}

void WaveConfigurator::Start() { UpdateScriptReferences(); }

// Takes the first match for each interface. The references do not move on to a component added
// later until this runs again.
void WaveConfigurator::UpdateScriptReferences() {
  startPointScript = GetComponent<StartPoints::IStartPoint>();
  spawnerScript = GetComponent<Spawners::ISpawner>();
  formationScript = GetComponent<Formations::IFormation>();
}

void WaveConfigurator::RemoveAtOnce(Ref<Component>& component) {
  // Removal has to be immediate: the callers search the object for the first matching component
  // straight afterwards, and an old one still attached could be found instead of its replacement.
  // An empty reference is skipped.
  if (Component* c = component.get()) world().DestroyImmediate(*c);
}

void WaveConfigurator::AddStartPoint() {
  platform::GameObject& o = gameObject();
  // There is no default case, so a value outside the enum adds nothing. The same holds for the
  // other switches here.
  switch (startPointType) {
    case StartPointType::Transform: o.AddComponent<StartPoints::ListOfTransforms>(); break;
    case StartPointType::Box: o.AddComponent<StartPoints::ListOfBoxes>(); break;
    case StartPointType::Sphere: o.AddComponent<StartPoints::ListOfSpheres>(); break;
  }
}

void WaveConfigurator::AddStartPointPicker() {
  namespace P = StartPoints::StartPointPickers;
  platform::GameObject& o = gameObject();
  switch (startPointPickerType) {
    case StartPointPickerType::InOrder: o.AddComponent<P::InOrderStartPoint>(); break;
    case StartPointPickerType::RandomGuaranteed: o.AddComponent<P::RandomGuaranteedStartPoint>(); break;
    case StartPointPickerType::Random: o.AddComponent<P::RandomStartPoint>(); break;
    case StartPointPickerType::ReverseOrder: o.AddComponent<P::ReverseOrderStartPoint>(); break;
  }
}

void WaveConfigurator::AddSpawner() {
  platform::GameObject& o = gameObject();
  switch (spawnerType) {
    case SpawnerType::PerWaveCustom: o.AddComponent<Spawners::PerWaveCustom>(); break;
    case SpawnerType::PerWaveRandomPool: o.AddComponent<Spawners::PerWaveRandomPool>(); break;
    case SpawnerType::TimedSpawner: o.AddComponent<Spawners::TimedSpawner>(); break;
  }
}

void WaveConfigurator::AddSpawnerPicker() {
  namespace P = Spawners::SpawnerPickers;
  platform::GameObject& o = gameObject();
  switch (spawnerPickerType) {
    case SpawnerPickerType::InOrder: o.AddComponent<P::InOrderSpawner>(); break;
    case SpawnerPickerType::RandomGuaranteed: o.AddComponent<P::RandomGuaranteedSpawner>(); break;
    case SpawnerPickerType::ReverseOrder: o.AddComponent<P::ReverseOrderSpawner>(); break;
  }
}

void WaveConfigurator::AddStartPointComponents() {
  // Equal types are not enough; both components must also still exist, so one that was deleted is
  // made again.
  if (prevStartPointType == startPointType && prevStartPointPickerType == startPointPickerType && currentStartPoint &&
      currentStartPointPicker)
    return;
  // The picker is replaced on any change, the area only when its own type changed or it is gone.
  // Going from Random to InOrder therefore keeps a box area with its list, while going from Box to
  // Sphere replaces both.
  RemoveAtOnce(currentStartPointPicker);
  if (prevStartPointType != startPointType || !currentStartPoint) {
    // The replacement starts with default settings; the entries of the old area are not carried
    // over.
    RemoveAtOnce(currentStartPoint);
    AddStartPoint();
  }
  AddStartPointPicker();
  currentStartPoint = FirstImplementing<StartPoints::IStartPoint>(gameObject());
  currentStartPointPicker = FirstImplementing<StartPoints::StartPointPickers::IStartPointPicker>(gameObject());
  prevStartPointType = startPointType;
  prevStartPointPickerType = startPointPickerType;
}

void WaveConfigurator::AddSpawnerComponents() {
  // When no spawner picker is needed its reference is normally empty, so this return is not taken.
  // The steps below then keep a spawner of the right type and merely refresh the references.
  if (prevSpawnerType == spawnerType && prevSpawnerPickerType == spawnerPickerType && currentSpawner &&
      currentSpawnerPicker)
    return;
  RemoveAtOnce(currentSpawnerPicker);
  if (prevSpawnerType != spawnerType || !currentSpawner) {
    RemoveAtOnce(currentSpawner);
    AddSpawner();
  }
  // With the flag off, an existing picker has been removed above and gets no successor.
  if (needSpawnerPicker) AddSpawnerPicker();
  currentSpawner = FirstImplementing<Spawners::ISpawner>(gameObject());
  currentSpawnerPicker = FirstImplementing<Spawners::SpawnerPickers::ISpawnerPicker>(gameObject());
  prevSpawnerType = spawnerType;
  prevSpawnerPickerType = spawnerPickerType;
}

void WaveConfigurator::AddEndPointComponents() {
  // If end points are not enabled there is normally no component, so the call runs through and,
  // with nothing to remove or add, changes nothing on the object.
  if (prevEndPointsType == endPointsType && currentEndPoint) return;
  RemoveAtOnce(currentEndPoint);
  if (endPointsType == EndPointsType::Enabled) gameObject().AddComponent<EndPoints::EndPoint>();
  // Searched by its concrete class, which converts to a component reference without the cast that
  // the interfaces need.
  currentEndPoint = Ref<Component>(GetComponent<EndPoints::EndPoint>());
  prevEndPointsType = endPointsType;
}

void WaveConfigurator::AddFormationComponents() {
  // Both the type and the component must match, so a deleted formation is added again although the
  // choice is the same.
  if (prevFormationType == formationType && currentFormation) return;
  RemoveAtOnce(currentFormation);
  // Other values add nothing, which leaves the object without the formation removed above.
  if (formationType == FormationType::Square) gameObject().AddComponent<Formations::SquareGroupFormation>();
  currentFormation = FirstImplementing<Formations::IFormation>(gameObject());
  prevFormationType = formationType;
}

// The chosen and previous types stay as they are. A later call that adds components therefore
// rebuilds because the references are empty, not because a type differs.
void WaveConfigurator::RemoveAllComponents() {
  RemoveAtOnce(currentStartPointPicker);
  RemoveAtOnce(currentStartPoint);
  RemoveAtOnce(currentSpawnerPicker);
  RemoveAtOnce(currentSpawner);
  RemoveAtOnce(currentEndPoint);
  RemoveAtOnce(currentFormation);
}

}  // namespace Skirmora
