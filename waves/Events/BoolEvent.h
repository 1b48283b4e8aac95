/*
 * Gives events that carry a bool a concrete asset type.
 */
#pragma once

#include "waves/Events/BaseGameEvent.h"
#include "waves/Events/Void.h"

namespace Skirmora::Events {

class BoolEvent final : public BaseGameEvent<bool> {
 public:
};

}  // namespace Skirmora::Events
