// How many more GDI objects this process could make right now: a leak of one object per call
// shows up here one for one. (GetGuiResources cannot be trusted for this under Wine.)
#pragma once

#include <vector>

#include "kit/handles.h"

inline size_t FreeGdiHandles() {
  std::vector<UniqueRgn> hog;
  for (;;) {
    UniqueRgn r(::CreateRectRgn(0, 0, 1, 1));
    if (!r || hog.size() > 1000000) break;
    hog.push_back(std::move(r));
  }
  return hog.size();
}
