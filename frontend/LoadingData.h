#pragma once
// The scene hand-over: a caller stores the target scene's name here right before
// it calls AsyncLoading::_instance->LoadScene(). Empty at the start of a run
// (reset with every new world).

#include <string>

class LoadingData {
 public:
  LoadingData() = delete;

  static std::string sceneName;
};
