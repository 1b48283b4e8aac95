#pragma once
// Static state that the game keeps between scenes (progress store handles, the
// scene hand-over, the long-lived services' static references) registers a reset
// function here. Every new world, and every world's end, runs them all, so each
// test starts from a clean slate.
//
//   namespace { platform::StaticReset reset{[] { LoadingData::sceneName.clear(); }}; }
//
// Register from the same source file as the state it resets, so the registration
// is linked whenever the state is.

namespace platform {

class StaticReset {
 public:
  using Fn = void (*)();
  explicit StaticReset(Fn fn);
  static void RunAll();
};

}  // namespace platform
