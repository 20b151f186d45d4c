// The mouse pointer, as the system reports it (the global Mouse).
#pragma once

#include <windows.h>

class TMouse {
 public:
  // The pointer's hot spot in screen coordinates; (0, 0) when the system cannot tell
  // (for example while another desktop is shown).
  POINT CursorPos() const;
};

extern TMouse Mouse;
