/*
 * Ties the generic listener to BoolEvent, so an enabled component forwards the bools it receives
 * to a ResponseList<bool>.
 */
#pragma once

#include "waves/Events/BoolEvent.h"
#include "waves/Events/BaseGameEventListener.h"
#include "waves/Events/ResponseList.h"

namespace Skirmora::Events {

class BoolEventListener final
    : public platform::Behaviour<BoolEventListener, BaseGameEventListener<bool, BoolEvent, ResponseList<bool>>> {};

}  // namespace Skirmora::Events
