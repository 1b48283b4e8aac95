/*
 * Captures the cursor at start, then applies the captured or free state anew each frame, so a
 * change made elsewhere lasts only until the next Update.
 */
#include "scene/HideMouse.h"

#include "platform/presentation/Cursor.h"
#include "platform/presentation/Input.h"

void HideMouse::Start() {
  MouseToggle = true;
  CaptureCursor();
}

void HideMouse::Update() {
  // Flipped before the state is applied, so a press takes effect in the same frame.
  if (platform::Input::Of(world()).GetKeyDown(platform::KeyCode::Escape)) MouseToggle = !MouseToggle;
  if (MouseToggle) {
    CaptureCursor();
  } else {
    auto& cursor = platform::Cursor::Of(world());
    cursor.lockState = platform::CursorLockMode::None;
    cursor.visible = true;
  }
}

void HideMouse::CaptureCursor() {
  auto& cursor = platform::Cursor::Of(world());
  cursor.lockState = platform::CursorLockMode::Locked;
  cursor.lockState = platform::CursorLockMode::Confined;
  cursor.visible = false;
}
