#pragma once
// A component that listens to one game event while it is enabled and forwards
// every item to its response list.
//
// Registration follows the component's enabled state: OnEnable registers with
// `gameEvent` if it is set (the asset exists), OnDisable (also before
// destruction) unregisters from it if it is set. Changing `gameEvent` through
// GameEvent() registers nothing by itself; the change takes effect at the next
// enable. Disabling and enabling again moves the listener to the end of the
// event's list, so it is then notified first.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "waves/Events/IGameEventListener.h"

namespace Skirmora::Events {

template <class T, class E, class UER>
class BaseGameEventListener : public platform::Component, public IGameEventListener<T> {
 public:
  platform::Ref<E> gameEvent;
  UER response;

  platform::Ref<E>& GameEvent() { return gameEvent; }
  const platform::Ref<E>& GameEvent() const { return gameEvent; }

  void OnEventRaised(T item) override { response.Invoke(item); }

 protected:
  void OnEnable() override {
    if (E* e = gameEvent.get()) e->RegisterListener(*this);
  }
  void OnDisable() override {
    if (E* e = gameEvent.get()) e->UnregisterListener(*this);
  }
};

}  // namespace Skirmora::Events
