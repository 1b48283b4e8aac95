/*
 * Works out which end points each enemy template may use and hands that list to its units.
 * SetValidEndPointsPerEnemy has to run for a template before GetEndPoints can find its list; both
 * look the template up by reference and pass over excluded ones. Awake separately puts colliders
 * on the end point objects.
 */
#include "waves/EndPoints/EndPoint.h"

#include <algorithm>
#include <string>

#include "platform/debug/DebugDraw.h"
#include "platform/physics/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/core/World.h"

namespace Skirmora::EndPoints {

// enemyEndPointsPairs is left out: copied pointers would share the lists, and an end point removed
// by one spawner's units would vanish for the other's.
EndPoint::EndPoint(const EndPoint& o)
    : Behaviour(o),
      showEndPointsListControls(o.showEndPointsListControls),
      showEnemiesListControls(o.showEnemiesListControls),
      showNoEndPointEnemiesListControls(o.showNoEndPointEnemiesListControls),
      endPoints(o.endPoints),
      addColliders(o.addColliders),
      triggerColliders(o.triggerColliders),
      colliderSize(o.colliderSize),
      noEndPointEnemies(o.noEndPointEnemies) {}

void EndPoint::Awake() {
  if (!addColliders) return;
  for (const SinglePoint& point : endPoints) {
    platform::Transform* t = point.endPoint.get();
    if (!t) continue;
    t->gameObject().AddComponent<platform::BoxCollider>([&](platform::BoxCollider& c) {
      c.size = colliderSize;
      c.isTrigger = triggerColliders;
    });
  }
}

bool EndPoint::IsNoEndPointEnemy(const platform::Ref<platform::GameObject>& enemy) const {
  return std::find(noEndPointEnemies.begin(), noEndPointEnemies.end(), enemy) != noEndPointEnemies.end();
}

void EndPoint::SetValidEndPointsPerEnemy(const platform::Ref<platform::GameObject>& enemy) {
  if (IsNoEndPointEnemy(enemy)) return;
  for (const auto& pair : enemyEndPointsPairs)
    if (pair.first == enemy) return;
  auto list = std::make_shared<EndPointList>();
  for (const SinglePoint& point : endPoints) {
    // With point 1 open to everyone and point 2 naming only template A, A gets both and B gets
    // point 1.
    if (point.enemies.empty() || std::find(point.enemies.begin(), point.enemies.end(), enemy) != point.enemies.end())
      list->push_back(point.endPoint);
  }
  // Stored even when empty, and before the agent check, so the loop above stops a second call and
  // the error appears once.
  enemyEndPointsPairs.emplace_back(enemy, std::move(list));
  if (platform::GameObject* e = enemy.get(); e && !e->GetComponent<platform::NavMeshAgent>())
    world().log().Error("EndPoint on '" + name() + "': enemy '" + e->name +
                        "' has no NavMeshAgent; its units get no destination");
}

std::shared_ptr<EndPointList> EndPoint::GetEndPoints(const platform::Ref<platform::GameObject>& enemy) const {
  if (IsNoEndPointEnemy(enemy)) return nullptr;
  for (const auto& pair : enemyEndPointsPairs)
    if (pair.first == enemy) return pair.second;
  // Null means no list at all; a registered template without a matching point gets an empty list
  // instead.
  return nullptr;
}

void EndPoint::OnValidate() {
  for (std::size_t i = 0; i < endPoints.size(); ++i) endPoints[i].name = "End point " + std::to_string(i + 1);
}

void EndPoint::OnDrawGizmos() {
  using platform::Gizmos;
  for (const SinglePoint& point : endPoints) {
    const platform::Transform* t = point.endPoint.get();
    if (!t) continue;
    Gizmos::SetColor(platform::Color::white());
    Gizmos::DrawWireSphere(t->position(), 0.1f);
    if (addColliders) {
      Gizmos::SetColor(platform::Color::green());
      Gizmos::DrawWireCube(t->position(), colliderSize);
    }
  }
}

}  // namespace Skirmora::EndPoints
