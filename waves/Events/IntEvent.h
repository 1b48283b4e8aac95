/*
 * Gives events that carry an int a concrete asset type.
 */
#pragma once

#include "waves/Events/BaseGameEvent.h"
#include "waves/Events/Void.h"

namespace Skirmora::Events {

class IntEvent final : public BaseGameEvent<int> {
 public:
};

}  // namespace Skirmora::Events
