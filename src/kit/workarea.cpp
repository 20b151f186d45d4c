#include "workarea.h"

RECT PrimaryMonitorRect() { return RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}; }

RECT PrimaryWorkArea() {
  RECT work{};
  return ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) ? work : PrimaryMonitorRect();
}
