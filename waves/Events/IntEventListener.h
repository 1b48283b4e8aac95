/*
 * Ties the generic listener to IntEvent, so an enabled component forwards received ints to a
 * ResponseList<int>.
 */
#pragma once

#include "waves/Events/IntEvent.h"
#include "waves/Events/BaseGameEventListener.h"
#include "waves/Events/ResponseList.h"

namespace Skirmora::Events {

class IntEventListener final
    : public platform::Behaviour<IntEventListener, BaseGameEventListener<int, IntEvent, ResponseList<int>>> {};

}  // namespace Skirmora::Events
