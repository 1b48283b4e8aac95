#pragma once
// Scenes and the build list. A scene is a name and a build function that creates
// its objects; the world runs the function inside a setup, so every object is
// configured before any of them is created (see Lifecycle.h).

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class World;

struct SceneDefinition {
  std::string name;
  std::function<void(World&)> build;
};

// Scenes in build order; index 0 is the start-up scene.
class BuildList {
 public:
  BuildList() = default;
  BuildList(std::initializer_list<SceneDefinition> scenes) : scenes_(scenes) {}
  void Add(SceneDefinition scene) { scenes_.push_back(std::move(scene)); }
  int IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < scenes_.size(); ++i)
      if (scenes_[i].name == name) return static_cast<int>(i);
    return -1;
  }
  const SceneDefinition* At(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < scenes_.size() ? &scenes_[static_cast<std::size_t>(index)]
                                                                          : nullptr;
  }
  std::size_t size() const { return scenes_.size(); }

 private:
  std::vector<SceneDefinition> scenes_;
};

struct SceneInfo {
  int buildIndex = -1;  // -1 before any scene is loaded
  std::string name;
};

// An asynchronous scene load. progress stays at or below 0.9 until the load is
// done; in the frame that completes it the new scene replaces the old one,
// isDone becomes true and progress 1.
class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  const std::string& sceneName() const { return sceneName_; }

 private:
  friend class World;
  std::string sceneName_;
  int buildIndex_ = -1;
  int framesLeft_ = 0;
  int framesTotal_ = 1;
  float progress_ = 0.0f;
  bool done_ = false;
};

}  // namespace platform
