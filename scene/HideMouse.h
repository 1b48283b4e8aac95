#pragma once
// Cursor control for play: at start the cursor is confined and hidden. Each
// press of Escape flips `MouseToggle`; every frame the cursor follows it
// (toggle on: locked, then confined, and hidden; off: free and shown).

#include "platform/Engine.h"

class HideMouse : public platform::Behaviour<HideMouse> {
 public:
  bool MouseToggle = false;

 protected:
  void Start() override;
  void Update() override;

 private:
  void CaptureCursor();
};
