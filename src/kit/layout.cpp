/*
 * Docks items by cutting strips off the parent's remaining area, one alignment after another, then
 * recurses into each item with its final size. The tree is a flat list, so descendants must be
 * exact for the walk to stay among siblings.
 */
#include "layout.h"

#include <algorithm>

namespace {

// The siblings from `first` up to `end`, each followed by its children.
void LayOutIn(RECT area, std::vector<LayoutItem>& items, size_t first, size_t end) {
  const TAlign order[] = {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient};
  for (TAlign pass : order) {
    // Steps over the whole subtree: from item 2 with 3 descendants the next sibling is 6.
    for (size_t i = first; i < end; i += 1 + items[i].descendants) {
      LayoutItem& item = items[i];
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
      // A top item 20 high with margins of 3 takes a strip of 26 and lands 3 below its start,
      // still 20 high. Sizes stop at 0 when the margins exceed the slot.
      const LONG left = slot.left + m.left, top = slot.top + m.top;
      item.bounds = RECT{left, top, left + std::max(0L, slot.right - slot.left - m.left - m.right),
                         top + std::max(0L, slot.bottom - slot.top - m.top - m.bottom)};
    }
  }
  for (size_t i = first; i < end; i += 1 + items[i].descendants) {
    const RECT& r = items[i].bounds;
    const RECT& in = items[i].insets;
    LayOutIn(RECT{in.left, in.top, r.right - r.left - in.right, r.bottom - r.top - in.bottom}, items, i + 1,
             i + 1 + items[i].descendants);
  }
}

}  // namespace

void LayOut(const RECT& area, std::vector<LayoutItem>& items) { LayOutIn(area, items, 0, items.size()); }
