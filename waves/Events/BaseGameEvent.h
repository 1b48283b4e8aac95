#pragma once
// A game event: a shared asset that notifies its registered listeners.
//
// Ownership: an event is an asset, owned by whoever loads the content (the
// assembly, a test) and independent of scenes and worlds. Components refer to it
// through platform::Ref<E>, which tests as absent once the asset is gone. The
// event does not own its listeners; each listener registers and unregisters
// itself (see BaseGameEventListener).
//
// Raise(item) reads the number of listeners once and then calls them by
// position from the last to the first, reading the list as it stands at each
// step: the listener registered last is notified first, a listener that
// unregisters itself while being notified makes nobody else miss the raise, and
// one registered during the raise is not notified by it. Raising copies nothing
// and allocates nothing; with no listeners it only reads their count. A listener
// that unregisters *other* listeners during a raise is not supported; positions
// that no longer exist are skipped.
//
// A listener that is an engine object and has been released without
// unregistering (its world ended) is skipped, never called.
//
// ListenerChanges() increases whenever the listener list of any event changes:
// while it stays the same, every event still has the listeners it had.

#include <cstdint>
#include <vector>

#include "platform/core/Object.h"
#include "waves/Events/IGameEventListener.h"

namespace Skirmora::Events {

namespace detail {
inline constinit std::uint64_t listenerListChanges = 0;
}

inline std::uint64_t ListenerChanges() { return detail::listenerListChanges; }

template <class T>
class BaseGameEvent : public platform::Object {
 public:
  BaseGameEvent() { RegisterIdentity(); }
  BaseGameEvent(const BaseGameEvent&) = delete;
  BaseGameEvent& operator=(const BaseGameEvent&) = delete;
  ~BaseGameEvent() override = default;

  void Raise(T item) {
    if (listening_ == 0) return;
    ++raising_;
    const std::size_t n = eventListeners.size();
    for (std::size_t i = n; i-- > 0;) {
      if (i >= eventListeners.size()) continue;
      const Entry e = eventListeners[i];
      if (!e.id.IsNull() && !platform::ObjectRegistry::IsAlive(e.id)) continue;
      e.listener->OnEventRaised(item);
    }
    --raising_;
  }

  // Appends `listener` unless it is registered already.
  void RegisterListener(IGameEventListener<T>& listener) {
    if (raising_ == 0) PruneReleased();
    if (Find(&listener) != eventListeners.size()) return;
    eventListeners.push_back(Entry{&listener, IdOf(listener)});
    Changed();
  }

  void UnregisterListener(IGameEventListener<T>& listener) {
    std::size_t i = Find(&listener);
    if (i == eventListeners.size()) return;
    eventListeners.erase(eventListeners.begin() + static_cast<std::ptrdiff_t>(i));
    Changed();
  }

  std::size_t listenerCount() const { return eventListeners.size(); }
  bool HasListeners() const { return listening_ != 0; }
  bool IsRegistered(const IGameEventListener<T>& listener) const { return Find(&listener) != eventListeners.size(); }

 private:
  struct Entry {
    IGameEventListener<T>* listener;
    platform::ObjectId id;  // null for listeners that are not engine objects
  };

  static platform::ObjectId IdOf(IGameEventListener<T>& listener) {
    const auto* object = dynamic_cast<const platform::Object*>(&listener);
    return object ? object->id() : platform::ObjectId{};
  }

  std::size_t Find(const IGameEventListener<T>* listener) const {
    for (std::size_t i = 0; i < eventListeners.size(); ++i)
      if (eventListeners[i].listener == listener) {
        // A released listener's address may be reused by a new one: match the id too.
        const platform::ObjectId& id = eventListeners[i].id;
        if (id.IsNull() || platform::ObjectRegistry::IsAlive(id)) return i;
      }
    return eventListeners.size();
  }

  void PruneReleased() {
    if (std::erase_if(eventListeners,
                      [](const Entry& e) { return !e.id.IsNull() && !platform::ObjectRegistry::IsAlive(e.id); }))
      Changed();
  }

  void Changed() {
    listening_ = eventListeners.size();
    ++detail::listenerListChanges;
  }

  std::vector<Entry> eventListeners;
  // eventListeners.size(), read by a raise with one load.
  std::size_t listening_ = 0;
  int raising_ = 0;
};

}  // namespace Skirmora::Events
