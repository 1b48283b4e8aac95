#pragma once
// Shared by the picker tests: run a picker for a number of calls, and replay the
// documented draws on a twin of the world's random source.

#include <algorithm>
#include <vector>

#include "platform/core/Random.h"

namespace robo::test {

template <class Picker>
std::vector<int> Calls(Picker& picker, int size, int calls) {
  picker.SetListSize(size);
  std::vector<int> out;
  for (int i = 0; i < calls; ++i) out.push_back(picker.GetIndex());
  return out;
}

// The guaranteed draw by rejection: draw in [0, size) until an unused index comes
// up; when every index is used, -1 (or, cycling, a fresh set of marks).
inline std::vector<int> ReplayGuaranteed(platform::Random& twin, int size, int calls, bool cycle) {
  std::vector<bool> used(static_cast<std::size_t>(std::max(0, size)), false);
  std::vector<int> out;
  for (int i = 0; i < calls; ++i) {
    for (;;) {
      if (std::find(used.begin(), used.end(), false) == used.end()) {
        if (!cycle || size < 1) {
          out.push_back(-1);
          break;
        }
        std::fill(used.begin(), used.end(), false);
      }
      int r = twin.Range(0, size);
      if (used[static_cast<std::size_t>(r)]) continue;
      used[static_cast<std::size_t>(r)] = true;
      out.push_back(r);
      break;
    }
  }
  return out;
}

}  // namespace robo::test
