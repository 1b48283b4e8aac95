#pragma once
// Input: named buttons ("Fire1"), keys and axes, as the frame sees them.
//
// Feeding (tests, the scripted runner, the terminal front end): every Press /
// Release / Tap call is queued and takes effect, in call order, at the Input phase
// of the next frame (see Lifecycle.h). A call made during a frame therefore first
// shows in the frame after it. Nothing here reads a device or the wall clock.
//
// Reading (game code, every frame):
//   GetButtonDown / GetKeyDown  went down in this frame
//   GetButton / GetKey          is held at the end of this frame's sampling
//   GetButtonUp / GetKeyUp      went up in this frame
// A Tap is a press and a release in the same frame: down and up for that one
// frame, never held. A Press while held, or a Release while not held, changes
// nothing. A button name never fed reads as not pressed.
//
// Axes ("Horizontal", "Vertical", "Altitude"): GetAxis is the value last fed with
// SetAxis (held until fed again) plus the axis's keys, clamped to -1..1. Keys:
// "Horizontal" D / RightArrow (+1) and A / LeftArrow (-1); "Vertical" W / UpArrow
// and S / DownArrow; "Altitude" E (+1) and Q (-1). An axis never fed and without
// keys reads 0. Values are applied at the Input phase, like the buttons.
//
// One Input per world, made on first use by Input::Of and owned by the world's
// services.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class World;

enum class KeyCode : std::uint8_t {
  None,
  Escape,
  Return,
  Space,
  Tab,
  Backspace,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  LeftShift,
  LeftControl,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Mouse0,
  Mouse1,
  Mouse2,
  Count_  // not a key
};

// "Escape", "Return", "A", "Alpha1", "Mouse0", ... (the enumerator's name).
std::string_view KeyCodeName(KeyCode key);
// The key of that name; nothing for an unknown name or "None".
std::optional<KeyCode> KeyCodeFromName(std::string_view name);

class Input {
 public:
  static Input& Of(World& world);

  explicit Input(World& world);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // --- feeding: queued, applied at the next Input phase ----------------------
  void PressButton(std::string_view name);
  void ReleaseButton(std::string_view name);
  void TapButton(std::string_view name);
  void PressKey(KeyCode key);
  void ReleaseKey(KeyCode key);
  void TapKey(KeyCode key);
  void SetAxis(std::string_view name, float value);
  // Releases every held button and key and sets every fed axis to 0 (a front end losing focus).
  void ReleaseAll();

  // --- reading: this frame -----------------------------------------------
  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;
  bool GetKey(KeyCode key) const;
  bool GetKeyDown(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;
  float GetAxis(std::string_view name) const;

 private:
  struct State {
    bool held = false;
    bool down = false;
    bool up = false;
  };
  struct Button {
    std::string name;
    State state;
  };
  struct Axis {
    std::string name;
    float value = 0.0f;
  };
  struct Event {
    bool key;
    bool press;
    std::uint32_t index;  // KeyCode value or button index
  };
  struct AxisEvent {
    std::uint32_t index;
    float value;
  };

  std::uint32_t ButtonIndex(std::string_view name);  // registers the name
  const State* FindButton(std::string_view name) const;
  const State& KeyState(KeyCode key) const;
  static void Apply(State& s, bool press);
  void Sample();

  World& world_;
  int hook_ = 0;
  std::vector<Button> buttons_;
  std::array<State, static_cast<std::size_t>(KeyCode::Count_)> keys_{};
  std::vector<Event> queued_;
  std::vector<Event> applying_;
  std::vector<Axis> axes_;
  std::vector<AxisEvent> queuedAxes_;
};

}  // namespace platform
