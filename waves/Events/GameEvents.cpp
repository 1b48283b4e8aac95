// The event and listener kinds of the wave system, instantiated once here.
#include "waves/Events/BoolEventListener.h"
#include "waves/Events/IntEventListener.h"
#include "waves/Events/VoidEventListener.h"

namespace Skirmora::Events {

template class BaseGameEvent<Void>;
template class BaseGameEvent<bool>;
template class BaseGameEvent<int>;
template class ResponseList<Void>;
template class ResponseList<bool>;
template class ResponseList<int>;

}  // namespace Skirmora::Events
