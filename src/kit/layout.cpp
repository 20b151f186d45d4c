#include "layout.h"

#include <algorithm>

namespace {

// This level's bounds, in the items' order.
std::vector<RECT> LayOutLevel(RECT area, const std::vector<LayoutItem>& items) {
  std::vector<RECT> out;
  out.reserve(items.size());
  for (const LayoutItem& item : items) out.push_back(item.bounds);
  const TAlign order[] = {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient};
  for (TAlign pass : order) {
    for (size_t i = 0; i < items.size(); ++i) {
      const LayoutItem& item = items[i];
      if (item.align != pass || !item.visible) continue;
      const TMargins& m = item.margins;
      const LONG w = item.bounds.right - item.bounds.left + m.left + m.right;
      const LONG h = item.bounds.bottom - item.bounds.top + m.top + m.bottom;
      RECT slot = area;
      switch (pass) {
        case TAlign::alTop: slot.bottom = area.top + h; area.top += h; break;
        case TAlign::alBottom: slot.top = area.bottom - h; area.bottom -= h; break;
        case TAlign::alLeft: slot.right = area.left + w; area.left += w; break;
        case TAlign::alRight: slot.left = area.right - w; area.right -= w; break;
        default: break;
      }
      const LONG left = slot.left + m.left, top = slot.top + m.top;
      out[i] = RECT{left, top, left + std::max(0L, slot.right - slot.left - m.left - m.right),
                    top + std::max(0L, slot.bottom - slot.top - m.top - m.bottom)};
    }
  }
  return out;
}

void LayOutInto(const RECT& area, const std::vector<LayoutItem>& items, std::vector<RECT>& out) {
  const std::vector<RECT> level = LayOutLevel(area, items);
  for (size_t i = 0; i < items.size(); ++i) {
    const RECT& r = level[i];
    out.push_back(r);
    const RECT& in = items[i].insets;
    LayOutInto(RECT{in.left, in.top, r.right - r.left - in.right, r.bottom - r.top - in.bottom}, items[i].children,
               out);
  }
}

}  // namespace

std::vector<RECT> LayOut(const RECT& area, const std::vector<LayoutItem>& items) {
  std::vector<RECT> out;
  LayOutInto(area, items, out);
  return out;
}
