#pragma once
// The mouse cursor as the game asks for it: a lock mode and a visibility. Game
// code writes them; a front end reads them when it presents a frame. One per
// world, made on first use by Cursor::Of and owned by the world's services.

namespace platform {

class World;

enum class CursorLockMode {
  None,      // free
  Locked,    // held at the centre of the view
  Confined,  // kept inside the game window
};

class Cursor {
 public:
  static Cursor& Of(World& world);

  CursorLockMode lockState = CursorLockMode::None;
  bool visible = true;
};

}  // namespace platform
