#pragma once
// Sends a freshly spawned unit to an end point its navigation agent can reach
// completely.
//
// CalculateValidPath takes over the list it is first given (the template's
// shared list from EndPoint::GetEndPoints, not a copy) and tries end points until
// a path to one is complete: the preset index first, then random ones. An end
// point that cannot be reached completely (partial or invalid path, or an end
// point object that no longer exists) is removed from the shared list, so no
// later unit of the template tries it, except the last one left: a unit that
// cannot reach that is destroyed (at the end of the frame) and the end point
// stays. On success the unit turns to the look rotation of the end point's
// position taken as a direction from the world origin, and its agent walks there.
//
// Ranges the caller cannot guarantee: a preset index past the end of a list that
// earlier units shortened is drawn again among what is left; with nothing to
// choose from (an empty list), the unit keeps no destination and is not
// destroyed. A unit without a navigation agent gets no destination and its list
// is left untouched (EndPoint reports such templates when it registers them).
//
// Fields are run-time state, set by the component itself.

#include <memory>

#include "platform/core/Component.h"
#include "platform/physics/Navigation.h"
#include "platform/core/Object.h"
#include "waves/EndPoints/EndPoint.h"

class SetAgentDestination final : public platform::Behaviour<SetAgentDestination> {
 public:
  SetAgentDestination() = default;
  // A copy starts afresh: its own agent, its own empty list.
  SetAgentDestination(const SetAgentDestination& o) : Behaviour(o) {}

  platform::Ref<platform::NavMeshAgent> agent;
  std::shared_ptr<Skirmora::EndPoints::EndPointList> localEndPoints = NewList();
  bool endPointsCopied = false;

  // `presetIndex`: a position in `endPoints`, or -1 for a random one.
  void CalculateValidPath(std::shared_ptr<Skirmora::EndPoints::EndPointList> endPoints, int presetIndex);

 protected:
  void Awake() override;

 private:
  // A new empty list of its own, from the engine's pool: a unit from a warm pool
  // allocates nothing for it.
  static std::shared_ptr<Skirmora::EndPoints::EndPointList> NewList();
  // Gives storage left in `path` back to the navigation surface.
  void GiveBackPath();

  platform::NavMeshPath path;
};
