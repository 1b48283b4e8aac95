/*
 * Ties the generic listener to VoidEvent, so an enabled component runs its ResponseList<Void>
 * whenever the event is raised.
 */
#pragma once

#include "waves/Events/VoidEvent.h"
#include "waves/Events/BaseGameEventListener.h"
#include "waves/Events/ResponseList.h"

namespace Skirmora::Events {

class VoidEventListener final
    : public platform::Behaviour<VoidEventListener, BaseGameEventListener<Void, VoidEvent, ResponseList<Void>>> {};

}  // namespace Skirmora::Events
