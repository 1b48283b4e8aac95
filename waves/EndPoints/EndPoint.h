#pragma once
// The end points of one spawner object, and which enemy templates may use them.
//
// Ownership: the per-template lists belong to this component and are handed out
// shared, never copied: GetEndPoints gives the very list that every unit of the
// template chooses from, and a unit that removes an unreachable end point from it
// (SetAgentDestination) removes it for every later unit of that template from
// this spawner object. A list stays valid for whoever holds it, also after the
// component is gone.

#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "waves/EndPoints/SinglePoint.h"

namespace Skirmora::EndPoints {

using EndPointList = std::vector<platform::Ref<platform::Transform>>;

class EndPoint final : public platform::Behaviour<EndPoint> {
 public:
  EndPoint() = default;
  // A copy takes the configuration; it starts without per-template lists.
  EndPoint(const EndPoint& o);

  bool showEndPointsListControls = true;
  bool showEnemiesListControls = true;
  bool showNoEndPointEnemiesListControls = true;
  std::vector<SinglePoint> endPoints;
  // On creation, every end point object gets a box collider of `colliderSize`,
  // a trigger volume when `triggerColliders`.
  bool addColliders = false;
  bool triggerColliders = false;
  platform::Vector3 colliderSize;
  std::vector<platform::Ref<platform::GameObject>> noEndPointEnemies;

  std::vector<SinglePoint>& EndPoints() { return endPoints; }
  const std::vector<SinglePoint>& EndPoints() const { return endPoints; }
  std::vector<platform::Ref<platform::GameObject>>& NoEndPointEnemies() { return noEndPointEnemies; }
  const std::vector<platform::Ref<platform::GameObject>>& NoEndPointEnemies() const { return noEndPointEnemies; }

  // Builds the template's list once (later calls keep the first list): every end
  // point, in order, whose `enemies` is empty or names the template. Nothing for a
  // template in `noEndPointEnemies`. A template without a navigation agent is
  // reported once here, since its units cannot be sent anywhere.
  void SetValidEndPointsPerEnemy(const platform::Ref<platform::GameObject>& enemy);
  // The template's list itself, or null for a template in `noEndPointEnemies` or
  // never registered.
  std::shared_ptr<EndPointList> GetEndPoints(const platform::Ref<platform::GameObject>& enemy) const;

  // Labels every end point "End point N" (1-based); nothing else changes.
  void OnValidate() override;
  // White wire spheres at the end points; green wire cubes of the collider size
  // when colliders are added.
  void OnDrawGizmos() override;

 protected:
  void Awake() override;

 private:
  bool IsNoEndPointEnemy(const platform::Ref<platform::GameObject>& enemy) const;

  // Template -> its end points, in the order the templates were registered.
  std::vector<std::pair<platform::Ref<platform::GameObject>, std::shared_ptr<EndPointList>>> enemyEndPointsPairs;
};

}  // namespace Skirmora::EndPoints
