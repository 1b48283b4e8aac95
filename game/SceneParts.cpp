/*
 * Creates named UI objects for scenes and collects scene-data problems as lines of text.
 * AddButton, AddText, AddImage and AddPopInImage go through Object, which makes the object under
 * its parent and then applies the active flag; they return the component so that the caller can
 * refer to it. SceneCheck's tests end in Fail or Missing, which append to problems_. Nothing
 * reaches the log until Report runs, so one pass can show several mistakes.
 */
#include "game/SceneParts.h"

#include <fmt/format.h>

#include "platform/core/Log.h"

namespace robo::game::parts {

using platform::GameObject;
using platform::World;

GameObject& Object(World& world, std::string name, GameObject* parent, bool active) {
  GameObject& o = world.CreateGameObject(std::move(name), parent ? &parent->transform() : nullptr);
  // A new object is taken to be active, so only the inactive case needs a call.
  if (!active) o.SetActive(false);
  return o;
}

platform::Button& AddButton(World& world, std::string name, GameObject& parent, platform::Component& target,
                            std::string handler, platform::HandlerArg arg, bool active) {
  GameObject& o = Object(world, std::move(name), &parent, active);
  auto& button = o.AddComponent<platform::Button>();
  button.AddListener(target, std::move(handler), std::move(arg));
  return button;
}

platform::Text& AddText(World& world, std::string name, GameObject& parent, std::string text) {
  auto& label = Object(world, std::move(name), &parent).AddComponent<platform::Text>();
  label.text = std::move(text);
  return label;
}

platform::Image& AddImage(World& world, std::string name, GameObject& parent, float fill, bool active) {
  auto& image = Object(world, std::move(name), &parent, active).AddComponent<platform::Image>();
  image.SetFillAmount(fill);
  return image;
}

void AddPopIn(GameObject& object) {
  object.AddComponent<platform::UiTweenAnimation>([](platform::UiTweenAnimation& a) {
    a.kind = platform::UiTweenKind::Scale;
    a.from = {0.6f, 0.6f, 0.6f};
    a.to = {1.0f, 1.0f, 1.0f};
    a.duration = 0.3f;
  });
}

platform::Image& AddPopInImage(World& world, std::string name, GameObject& parent, bool active) {
  GameObject& o = Object(world, std::move(name), &parent, active);
  auto& image = o.AddComponent<platform::Image>();
  AddPopIn(o);
  return image;
}

std::string PathOf(const GameObject& object) {
  std::string path;
  // Walks from the object up to its root and puts each name in front, so Button under Panel grows
  // from "/Button" to "/Panel/Button".
  for (const platform::Transform* t = &object.transform(); t; t = t->parent()) path = "/" + t->gameObject().name + path;
  return path;
}

void SceneCheck::Fail(const platform::Component& component, std::string_view field, std::string_view what) {
  problems_.push_back(
      fmt::format("{}: {}: {}.{}: {}", scene_, PathOf(component.gameObject()), component.TypeName(), field, what));
}

void SceneCheck::Missing(std::string_view what) { problems_.push_back(fmt::format("{}: {} is missing", scene_, what)); }

void SceneCheck::AtLeast(const platform::Component& c, std::string_view field, std::size_t size, std::size_t minimum,
                         std::string_view why) {
  // A size equal to the minimum passes: 3 of 3 is fine, 2 of 3 is reported.
  if (size < minimum) Fail(c, field, fmt::format("holds {} entries, needs at least {} ({})", size, minimum, why));
}

void SceneCheck::Buttons(const World& world) {
  for (GameObject* o : world.AllObjects()) {
    for (platform::Button* b : o->GetComponents<platform::Button>()) {
      for (std::size_t i = 0; i < b->onClick.size(); ++i) {
        const platform::ButtonBinding& binding = b->onClick[i];
        const std::string field = fmt::format("onClick[{}]", i);
        platform::Component* target = binding.target.get();
        // A null target is reported and skipped, since the handler lookup below dereferences it.
        if (!target) {
          Fail(*b, field, "has no target");
          continue;
        }
        const platform::HandlerTable* table = target->Handlers();
        // A component without a handler table fails in the same way as one whose table lacks the
        // name.
        if (!table || !table->Find(binding.handler))
          Fail(*b, field, fmt::format("{} has no handler \"{}\"", target->TypeName(), binding.handler));
      }
    }
  }
}

void SceneCheck::Report() const {
  // The list is kept, so a second call would log the same problems again.
  for (const std::string& p : problems_) platform::Debug::LogError(p);
}

}  // namespace robo::game::parts
