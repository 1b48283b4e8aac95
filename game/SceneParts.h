#pragma once
// Small building steps the game's scenes share, and the scene-data checks made
// once a scene is assembled.
//
// Every builder makes its objects inside the world's open setup (the scene build),
// so every component is configured before any of them is created.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handlers.h"
#include "platform/core/World.h"
#include "platform/presentation/UI.h"
#include "platform/presentation/UiTweens.h"

namespace robo::game::parts {

// A new object under `parent` (a root when null), active unless told otherwise.
platform::GameObject& Object(platform::World& world, std::string name, platform::GameObject* parent,
                             bool active = true);

// A button object bound to `target.handler(arg)`.
platform::Button& AddButton(platform::World& world, std::string name, platform::GameObject& parent,
                            platform::Component& target, std::string handler, platform::HandlerArg arg = {},
                            bool active = true);
platform::Text& AddText(platform::World& world, std::string name, platform::GameObject& parent, std::string text = {});
platform::Image& AddImage(platform::World& world, std::string name, platform::GameObject& parent,
                          float fill = 1.0f, bool active = true);
// A UI element's attention animation (a pop-in), restarted by its panel.
void AddPopIn(platform::GameObject& object);
// An image object with that pop-in (a panel's title, coin box or price tag).
platform::Image& AddPopInImage(platform::World& world, std::string name, platform::GameObject& parent,
                               bool active = true);

// Collects scene-data problems as "<scene>: <object path>: <Component>.<field>: <what>".
class SceneCheck {
 public:
  explicit SceneCheck(std::string scene) : scene_(std::move(scene)) {}

  void Fail(const platform::Component& component, std::string_view field, std::string_view what);
  // A component the scene must carry.
  void Missing(std::string_view what);
  // A reference that must be set.
  template <class T>
  void Set(const platform::Component& c, std::string_view field, const platform::Ref<T>& ref) {
    if (!ref) Fail(c, field, "is not set");
  }
  template <class T>
  void AllSet(const platform::Component& c, std::string_view field, const std::vector<platform::Ref<T>>& refs) {
    for (std::size_t i = 0; i < refs.size(); ++i)
      if (!refs[i]) Fail(c, std::string(field) + "[" + std::to_string(i) + "]", "is not set");
  }
  void AtLeast(const platform::Component& c, std::string_view field, std::size_t size, std::size_t minimum,
               std::string_view why);
  // Every button of the loaded scene: each binding names a live target with a
  // handler of that name.
  void Buttons(const platform::World& world);

  const std::vector<std::string>& problems() const { return problems_; }
  // Each problem as an error line of the world's log.
  void Report() const;

 private:
  std::string scene_;
  std::vector<std::string> problems_;
};

// "/Root/Child/Object".
std::string PathOf(const platform::GameObject& object);

}  // namespace robo::game::parts
