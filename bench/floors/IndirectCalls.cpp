#include "Floors.h"

namespace robo::bench::floors {

// No listener class is visible here, so the compiler cannot guess the target and
// inline it: every listener costs a real indirect call.
void RaiseAllIndirect(const std::vector<Listener*>& listeners) {
  for (std::size_t i = listeners.size(); i-- > 0;) listeners[i]->OnRaise();
}

}  // namespace robo::bench::floors
