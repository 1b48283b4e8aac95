/*
 * The callback through which BaseGameEvent<T> hands a raised item to listeners.
 */
#pragma once

namespace Skirmora::Events {

template <class T>
class IGameEventListener {
 public:
  virtual ~IGameEventListener() = default;
  virtual void OnEventRaised(T item) = 0;
};

}  // namespace Skirmora::Events
