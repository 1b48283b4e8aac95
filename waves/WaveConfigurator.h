#pragma once
// One spawn site: the scene object that carries this configurator and the
// components its six kinds select: a start area with its start-point picker, a
// spawner with (for the per-wave custom spawner) a spawner picker, optionally an
// EndPoint, and a formation.
//
// Kinds and the components they add (any other value adds nothing):
//   startPointType        Transform -> ListOfTransforms, Box -> ListOfBoxes, Sphere -> ListOfSpheres
//   startPointPickerType  InOrder -> InOrderStartPoint, RandomGuaranteed -> RandomGuaranteedStartPoint,
//                         Random -> RandomStartPoint, ReverseOrder -> ReverseOrderStartPoint
//   spawnerType           PerWaveCustom, PerWaveRandomPool, TimedSpawner (same names)
//   spawnerPickerType     InOrder -> InOrderSpawner, RandomGuaranteed -> RandomGuaranteedSpawner,
//                         ReverseOrder -> ReverseOrderSpawner (added only with needSpawnerPicker)
//   endPointsType         Enabled -> EndPoint, Disabled -> none
//   formationType         Square -> SquareGroupFormation
//
// The adding operations and RemoveAllComponents are configuration operations
// (scene set-up, tools); they remove components at once. Each remembers the
// kinds its components were made for (prev...) and the components themselves
// (current...), and replaces only what a kind change requires: a picker kind
// change replaces the picker and keeps the start area (with its entries) or the
// spawner (with its waves); an area or spawner kind change replaces both; calling
// again without a change leaves everything as it is. RemoveAllComponents keeps
// the remembered kinds and the (now absent) references, so the next adding
// operation makes new components.
//
// On start the configurator looks up StartPointScript, SpawnerScript and
// FormationScript: the first component on its object implementing IStartPoint,
// ISpawner and IFormation. The spawners read them through it for every group.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "waves/EndPoints/EndPointsEnum.h"
#include "waves/Formations/FormationEnum.h"
#include "waves/Formations/IFormation.h"
#include "waves/SpawnerPickers/SpawnerPickerEnum.h"
#include "waves/Spawners/ISpawner.h"
#include "waves/Spawners/SpawnerEnum.h"
#include "waves/StartPointPickers/StartPointPickerEnum.h"
#include "waves/StartPoints/IStartPoint.h"
#include "waves/StartPoints/StartPointEnum.h"

namespace Skirmora {

class WaveConfigurator final : public platform::Behaviour<WaveConfigurator> {
 public:
  using StartPointType = StartPoints::StartPointEnum::StartPointType;
  using StartPointPickerType = StartPoints::StartPointPickers::StartPointPickerEnum::StartPointPickerType;
  using SpawnerType = Spawners::SpawnerEnum::SpawnerType;
  using SpawnerPickerType = Spawners::SpawnerPickers::SpawnerPickerEnum::SpawnerPickerType;
  using EndPointsType = EndPoints::EndPointsEnum::EndPointsType;
  using FormationType = Formations::FormationEnum::FormationType;

  WaveConfigurator() = default;
  // A copy takes the kinds and the flag; the component references name the
  // original's components, so the copy starts without them (and without the
  // looked-up scripts).
  WaveConfigurator(const WaveConfigurator& o);

  StartPointType startPointType = StartPointType::Transform;
  StartPointPickerType startPointPickerType = StartPointPickerType::InOrder;
  SpawnerType spawnerType = SpawnerType::PerWaveCustom;
  SpawnerPickerType spawnerPickerType = SpawnerPickerType::InOrder;
  EndPointsType endPointsType = EndPointsType::Disabled;
  FormationType formationType = FormationType::Square;

  // The kinds the present components were made for (stored with the scene).
  StartPointType prevStartPointType = StartPointType::Transform;
  StartPointPickerType prevStartPointPickerType = StartPointPickerType::InOrder;
  SpawnerType prevSpawnerType = SpawnerType::PerWaveCustom;
  SpawnerPickerType prevSpawnerPickerType = SpawnerPickerType::InOrder;
  EndPointsType prevEndPointsType = EndPointsType::Disabled;
  FormationType prevFormationType = FormationType::Square;

  // The components made for those kinds (stored with the scene).
  platform::Ref<platform::Component> currentStartPoint;
  platform::Ref<platform::Component> currentStartPointPicker;
  platform::Ref<platform::Component> currentSpawner;
  platform::Ref<platform::Component> currentSpawnerPicker;
  platform::Ref<platform::Component> currentEndPoint;
  platform::Ref<platform::Component> currentFormation;

  // Whether AddSpawnerComponents adds a spawner picker; only the per-wave custom
  // spawner uses one.
  bool needSpawnerPicker = false;

  const platform::Ref<StartPoints::IStartPoint>& StartPointScript() const { return startPointScript; }
  const platform::Ref<Spawners::ISpawner>& SpawnerScript() const { return spawnerScript; }
  const platform::Ref<Formations::IFormation>& FormationScript() const { return formationScript; }

  void UpdateScriptReferences();

  void AddStartPointComponents();
  void AddSpawnerComponents();
  void AddEndPointComponents();
  void AddFormationComponents();
  void RemoveAllComponents();

 protected:
  void Start() override;

 private:
  void AddStartPoint();
  void AddStartPointPicker();
  void AddSpawner();
  void AddSpawnerPicker();
  void RemoveAtOnce(platform::Ref<platform::Component>& component);

  platform::Ref<StartPoints::IStartPoint> startPointScript;
  platform::Ref<Spawners::ISpawner> spawnerScript;
  platform::Ref<Formations::IFormation> formationScript;
};

}  // namespace Skirmora
