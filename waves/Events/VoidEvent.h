/*
 * A data-free event; its using declaration keeps Raise(Void) visible beside the argument-free
 * Raise.
 */
#pragma once

#include "waves/Events/BaseGameEvent.h"
#include "waves/Events/Void.h"

namespace Skirmora::Events {

class VoidEvent final : public BaseGameEvent<Void> {
 public:
  using BaseGameEvent<Void>::Raise;
  void Raise() { Raise(Void{}); }
};

}  // namespace Skirmora::Events
