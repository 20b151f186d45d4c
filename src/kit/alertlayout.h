// Where everything of the start-up notice lies, and what a point of it is, with no window: a pure
// function of the DPI and the texts' measured sizes, so that it can be tested at any DPI.
#pragma once

#include <windows.h>

// Where a notice of `size` goes: its bottom-right corner on the work area's, without margin.
RECT AlertBounds(const RECT& workArea, SIZE size);

// The notice's design at 96 DPI, in window coordinates: every size of it is declared here once.
namespace alert_design {
constexpr SIZE kSize{329, 76};
constexpr int kCaptionHeight = 8;        // the grip strip at the top
constexpr RECT kImage{8, 13, 56, 61};    // the icon, 48 x 48
constexpr POINT kHeaderAt{61, 13};       // the header's first line
constexpr int kMessageLeft = 69;         // the message starts below the header, from here
constexpr int kTextRight = 296;          // both texts end here; the window never grows for them
constexpr RECT kCloseButton{312, 10, 327, 25};
constexpr int kFontHeight = -12;         // header and message
// The grip: a row of raised dots centred in the caption strip, each with a shade down and right.
constexpr int kGripDots = 9, kGripPitch = 4, kGripTop = 3, kGripDot = 2, kGripShade = 1;
}  // namespace alert_design

// The texts as the notice's fonts measure them (DrawText's DT_CALCRECT): the header on one line,
// the message word-wrapped at the message column's width (AlertMessageWidth). {0, 0} for no text.
struct AlertTextSizes {
  SIZE header{};
  SIZE message{};
};

// The message column's width at `dpi`: what the message is wrapped at.
int AlertMessageWidth(int dpi);

struct AlertLayout {
  SIZE size;          // the window
  RECT caption;       // the grip strip
  RECT image;
  RECT header;        // the header's own extent, cut at the text column
  RECT message;       // the message's own extent, cut at the text column and the frame
  RECT headerBox;     // where the header is drawn (with an ellipsis if it is longer)
  RECT messageBox;    // where the message is drawn and wrapped
  RECT closeButton;
  RECT firstGripDot;  // the others follow every gripPitch pixels to the right
  int gripDots, gripPitch, gripShade;
  int fontHeight;     // LOGFONT height of both texts
};

AlertLayout LayOutAlert(int dpi, const AlertTextSizes& text);

// What lies under a point of the notice (window coordinates).
enum class AlertPart {
  Outside,
  CloseButton,
  Message,    // the pointer is a hand there
  Header,
  Image,
  FreeSpot,   // the rest: the caption strip and the body, which drag the notice
};
AlertPart AlertHitTest(const AlertLayout& layout, POINT p);
