/*
 * Picks an end point for one unit, tests the path to it and either starts the walk or strikes the
 * point from the shared list and tries again. Each failed round shortens the list or ends the
 * call, so the loop cannot run forever.
 */
#include "waves/EndPoints/SetAgentDestination.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

using platform::NavMeshAgent;
using platform::NavMeshPathStatus;

std::shared_ptr<Skirmora::EndPoints::EndPointList> SetAgentDestination::NewList() {
  return std::allocate_shared<Skirmora::EndPoints::EndPointList>(
      platform::pool::Allocator<Skirmora::EndPoints::EndPointList>());
}

void SetAgentDestination::Awake() { agent = GetComponent<NavMeshAgent>(); }

void SetAgentDestination::GiveBackPath() {
  // Without capacity there is no storage to return, so the surface is not looked up.
  if (path.corners.capacity() == 0) return;
  if (const platform::NavMeshSurface* surface = platform::NavMeshSurface::Find(world()))
    surface->RecycleCorners(path.corners);
}

void SetAgentDestination::CalculateValidPath(std::shared_ptr<Skirmora::EndPoints::EndPointList> endPoints,
                                             int presetIndex) {
  // Later calls ignore their argument and go on with the first list; a null one becomes an empty
  // list of the unit's own.
  if (!endPointsCopied) {
    localEndPoints = endPoints ? std::move(endPoints) : NewList();
    endPointsCopied = true;
  }
  if (!agent) agent = GetComponent<NavMeshAgent>();
  NavMeshAgent* navAgent = agent.get();
  if (!navAgent) return;

  // Shared with the EndPoint and every unit of the template: removals are seen
  // by all later units.
  Skirmora::EndPoints::EndPointList& list = *localEndPoints;
  for (;;) {
    const int count = static_cast<int>(list.size());
    if (count == 0) return;
    if (presetIndex < 0 || presetIndex >= count) presetIndex = world().random().Range(0, count);
    platform::Transform* target = list[static_cast<std::size_t>(presetIndex)].get();
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    if (target) {
      navAgent->CalculatePath(target->position(), path);
      status = path.status;
    }
    if (status != NavMeshPathStatus::PathComplete) {
      if (count < 2) {
        GiveBackPath();
        world().Destroy(gameObject());
        return;
      }
      list.erase(list.begin() + presetIndex);
      // With three points and preset 1 failing, two are left and the next index is drawn from 0
      // and 1.
      presetIndex = -1;
      continue;
    }
    const platform::Vector3 destination = target->position();
    transform().SetRotation(platform::Quaternion::LookRotation(destination, platform::Vector3::up()));
    navAgent->SetPath(std::move(path), destination);
    GiveBackPath();
    return;
  }
}
