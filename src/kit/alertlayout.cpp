/*
 * Scales the notice's 96 DPI design to pixel rectangles and tells which part a point falls on. The
 * message is first measured at the width from AlertMessageWidth; LayOutAlert takes the measured
 * sizes, and AlertHitTest reads the layout it returns. No state is kept between calls, so a change
 * of DPI or text needs a new layout.
 */
#include "alertlayout.h"

#include <algorithm>

#include "dpi.h"

namespace ad = alert_design;

RECT AlertBounds(const RECT& workArea, SIZE size) {
  return RECT{workArea.right - size.cx, workArea.bottom - size.cy, workArea.right, workArea.bottom};
}

// Subtracts the scaled edges instead of scaling the difference, so that rounding cannot make it
// differ from the width of messageBox.
int AlertMessageWidth(int dpi) { return ScaleForDpi(ad::kTextRight, dpi) - ScaleForDpi(ad::kMessageLeft, dpi); }

AlertLayout LayOutAlert(int dpi, const AlertTextSizes& text) {
  const auto px = [dpi](int v) { return ScaleForDpi(v, dpi); };
  const auto rect = [&px](const RECT& r) { return RECT{px(r.left), px(r.top), px(r.right), px(r.bottom)}; };
  AlertLayout l{};
  l.size = SIZE{px(ad::kSize.cx), px(ad::kSize.cy)};
  l.caption = RECT{0, 0, l.size.cx, px(ad::kCaptionHeight)};
  l.image = rect(ad::kImage);
  l.closeButton = rect(ad::kCloseButton);
  l.fontHeight = px(ad::kFontHeight);

  // The frame stays one pixel wide at every DPI.
  const int textRight = px(ad::kTextRight), frame = 1;
  const POINT headerAt{px(ad::kHeaderAt.x), px(ad::kHeaderAt.y)};
  const int messageLeft = px(ad::kMessageLeft);
  // The message follows the measured header: at 96 DPI a header 15 high puts it at 13 + 15 = 28.
  const int messageTop = headerAt.y + text.header.cy;
  const int bottom = l.size.cy - frame;
  l.headerBox = RECT{headerAt.x, headerAt.y, textRight, messageTop};
  l.messageBox = RECT{messageLeft, messageTop, textRight, bottom};
  // A header 300 wide at 96 DPI would end at 361 and is cut to 296. Without text the rectangle is
  // empty, and AlertHitTest can never match it.
  l.header = text.header.cx > 0 ? RECT{headerAt.x, headerAt.y, std::min<LONG>(headerAt.x + text.header.cx, textRight),
                                       messageTop}
                                : RECT{};
  l.message = text.message.cx > 0 ? RECT{messageLeft, messageTop,
                                         std::min<LONG>(messageLeft + text.message.cx, textRight),
                                         std::min<LONG>(messageTop + text.message.cy, bottom)}
                                  : RECT{};

  l.gripDots = ad::kGripDots;
  l.gripPitch = px(ad::kGripPitch);
  l.gripShade = px(ad::kGripShade);
  const int dot = px(ad::kGripDot), top = px(ad::kGripTop);
  // At 96 DPI the nine dots span 8 * 4 + 2 = 34 pixels, so the row starts at (329 - 34) / 2 = 147.
  const int left = (l.size.cx - (l.gripDots - 1) * l.gripPitch - dot) / 2;
  l.firstGripDot = RECT{left, top, left + dot, top + dot};
  return l;
}

AlertPart AlertHitTest(const AlertLayout& l, POINT p) {
  const auto in = [p](const RECT& r) { return ::PtInRect(&r, p) != FALSE; };
  const RECT all{0, 0, l.size.cx, l.size.cy};
  // PtInRect leaves out the right and bottom edges, so x = 329 is already outside a notice 329
  // wide.
  if (!in(all)) return AlertPart::Outside;
  if (in(l.closeButton)) return AlertPart::CloseButton;
  if (in(l.message)) return AlertPart::Message;
  if (in(l.header)) return AlertPart::Header;
  if (in(l.image)) return AlertPart::Image;
  return AlertPart::FreeSpot;
}
