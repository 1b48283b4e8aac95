/*
 * Collects fed presses and axis values and turns them into per-frame state. The feeding calls
 * append events that hold an index into buttons_, keys_ or axes_; Sample, run by the Input phase
 * hook, clears the previous frame's edges and then applies both queues. The getters only read the
 * result. Buttons and axes are appended and not removed, so a queued index stays valid until it is
 * applied.
 */
#include "platform/presentation/Input.h"

#include <cmath>
#include <memory>

#include "platform/core/World.h"

namespace platform {

namespace {
// Indexed by KeyCode value, so the order must match the enum. Too few names would still compile
// and leave empty ones at the end.
constexpr std::array<std::string_view, static_cast<std::size_t>(KeyCode::Count_)> kKeyNames{
    "None",   "Escape", "Return", "Space",  "Tab",    "Backspace", "UpArrow", "DownArrow", "LeftArrow",
    "RightArrow", "LeftShift", "LeftControl", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L",
    "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2",
    "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9", "Mouse0", "Mouse1", "Mouse2"};
}  // namespace

std::string_view KeyCodeName(KeyCode key) {
  auto i = static_cast<std::size_t>(key);
  return i < kKeyNames.size() ? kKeyNames[i] : std::string_view{};
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
  for (std::size_t i = 1; i < kKeyNames.size(); ++i)
    if (kKeyNames[i] == name) return static_cast<KeyCode>(i);
  return std::nullopt;
}

Input& Input::Of(World& world) {
  return world.services().GetOrAdd<Input>([&] { return std::make_shared<Input>(world); });
}

Input::Input(World& world) : world_(world) {
  hook_ = world_.AddFrameHook(FramePhase::Input, [this] { Sample(); });
}

// The hook's lambda captures this, so it must not outlive the object.
Input::~Input() { world_.RemoveFrameHook(hook_); }

std::uint32_t Input::ButtonIndex(std::string_view name) {
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i].name == name) return static_cast<std::uint32_t>(i);
  buttons_.push_back(Button{std::string(name), {}});
  return static_cast<std::uint32_t>(buttons_.size() - 1);
}

const Input::State* Input::FindButton(std::string_view name) const {
  for (const auto& b : buttons_)
    if (b.name == name) return &b.state;
  return nullptr;
}

const Input::State& Input::KeyState(KeyCode key) const {
  auto i = static_cast<std::size_t>(key);
  // An out-of-range key reads slot 0, the one for None, which stays released because no feeding
  // call queues an event for it.
  return i < keys_.size() ? keys_[i] : keys_[0];
}

void Input::PressButton(std::string_view name) { queued_.push_back(Event{false, true, ButtonIndex(name)}); }
void Input::ReleaseButton(std::string_view name) { queued_.push_back(Event{false, false, ButtonIndex(name)}); }
void Input::TapButton(std::string_view name) {
  PressButton(name);
  ReleaseButton(name);
}

void Input::PressKey(KeyCode key) {
  if (key == KeyCode::None || key >= KeyCode::Count_) return;
  queued_.push_back(Event{true, true, static_cast<std::uint32_t>(key)});
}
void Input::ReleaseKey(KeyCode key) {
  if (key == KeyCode::None || key >= KeyCode::Count_) return;
  queued_.push_back(Event{true, false, static_cast<std::uint32_t>(key)});
}
void Input::TapKey(KeyCode key) {
  PressKey(key);
  ReleaseKey(key);
}

void Input::SetAxis(std::string_view name, float value) {
  std::uint32_t index = 0;
  for (; index < axes_.size(); ++index)
    if (axes_[index].name == name) break;
  if (index == axes_.size()) axes_.push_back(Axis{std::string(name), 0.0f});
  // NaN must not get through: it would fail both comparisons of the clamp in GetAxis and be
  // returned as it is.
  queuedAxes_.push_back(AxisEvent{index, std::isfinite(value) ? value : 0.0f});
}

// The releases queue behind earlier events, so a press still waiting is applied first and released
// in the same frame. Entries that are not held are queued too; Apply ignores them.
void Input::ReleaseAll() {
  for (std::size_t i = 0; i < axes_.size(); ++i) queuedAxes_.push_back(AxisEvent{static_cast<std::uint32_t>(i), 0.0f});
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    queued_.push_back(Event{false, false, static_cast<std::uint32_t>(i)});
  for (std::size_t i = 1; i < keys_.size(); ++i) queued_.push_back(Event{true, false, static_cast<std::uint32_t>(i)});
}

void Input::Apply(State& s, bool press) {
  // Only a change of held sets an edge. From released, press, press, release within one frame
  // leaves down and up set and held false.
  if (press && !s.held) {
    s.held = true;
    s.down = true;
  } else if (!press && s.held) {
    s.held = false;
    s.up = true;
  }
}

void Input::Sample() {
  for (auto& b : buttons_) b.state.down = b.state.up = false;
  for (auto& k : keys_) k.down = k.up = false;
  applying_.clear();
  // The swap empties the queue while both vectors keep their capacity for later frames.
  applying_.swap(queued_);
  for (const Event& e : applying_) Apply(e.key ? keys_[e.index] : buttons_[e.index].state, e.press);
  applying_.clear();
  // Applied in call order, so the last value fed to an axis before the frame wins.
  for (const AxisEvent& e : queuedAxes_) axes_[e.index].value = e.value;
  queuedAxes_.clear();
}

bool Input::GetButton(std::string_view name) const {
  const State* s = FindButton(name);
  return s && s->held;
}
bool Input::GetButtonDown(std::string_view name) const {
  const State* s = FindButton(name);
  return s && s->down;
}
bool Input::GetButtonUp(std::string_view name) const {
  const State* s = FindButton(name);
  return s && s->up;
}
bool Input::GetKey(KeyCode key) const { return KeyState(key).held; }
bool Input::GetKeyDown(KeyCode key) const { return KeyState(key).down; }
bool Input::GetKeyUp(KeyCode key) const { return KeyState(key).up; }

float Input::GetAxis(std::string_view name) const {
  float value = 0.0f;
  for (const Axis& a : axes_)
    if (a.name == name) value = a.value;
  auto key = [this](KeyCode k) { return KeyState(k).held ? 1.0f : 0.0f; };
  if (name == "Horizontal") {
    value += key(KeyCode::D) + key(KeyCode::RightArrow) - key(KeyCode::A) - key(KeyCode::LeftArrow);
  } else if (name == "Vertical") {
    value += key(KeyCode::W) + key(KeyCode::UpArrow) - key(KeyCode::S) - key(KeyCode::DownArrow);
  } else if (name == "Altitude") {
    value += key(KeyCode::E) - key(KeyCode::Q);
  }
  // With 0.5 fed and D held the sum 1.5 reads 1; D and A together cancel, leaving 0.5.
  return value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
}

}  // namespace platform
