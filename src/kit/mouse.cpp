/*
 * Asks the system for the pointer position at each call.
 */
#include "mouse.h"

TMouse Mouse;

POINT TMouse::CursorPos() const {
  POINT p{0, 0};
  if (!::GetCursorPos(&p)) p = POINT{0, 0};
  return p;
}
