/*
 * Finds the primary monitor's work area afresh on each call and places windows in it.
 */
#include "workarea.h"

TScreen Screen;

RECT PrimaryWorkArea() {
  RECT work{};
  if (::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) return work;
  return RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};  // the primary monitor
}

POINT PlaceInWorkArea(const RECT& work, SIZE size, int x, int y) {
  // Each axis is separate: width 400 in a work area from 0 to 1280 centres at 440.
  return POINT{x >= 0 ? x : work.left + (work.right - work.left - size.cx) / 2,
               y >= 0 ? y : work.top + (work.bottom - work.top - size.cy) / 2};
}

RECT TScreen::WorkAreaRect() const { return PrimaryWorkArea(); }
