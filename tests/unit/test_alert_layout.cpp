// The start-up notice's layout and hit test, with no window: literal rectangles at 96, 144 and 192
// DPI for texts of given measured sizes, and what lies under points of it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "kit/alertlayout.h"

namespace {

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

const char* Name(AlertPart p) {
  switch (p) {
    case AlertPart::Outside: return "outside";
    case AlertPart::CloseButton: return "close button";
    case AlertPart::Message: return "message";
    case AlertPart::Header: return "header";
    case AlertPart::Image: return "image";
    case AlertPart::FreeSpot: return "free spot";
  }
  return "?";
}

}  // namespace

// Whole layouts compared at once, and printed one field a line when they differ.
bool operator==(const AlertLayout& a, const AlertLayout& b) {
  const auto same = [](const RECT& x, const RECT& y) { return ::EqualRect(&x, &y) != 0; };
  return a.size.cx == b.size.cx && a.size.cy == b.size.cy && same(a.caption, b.caption) && same(a.image, b.image) &&
         same(a.header, b.header) && same(a.message, b.message) && same(a.headerBox, b.headerBox) &&
         same(a.messageBox, b.messageBox) && same(a.closeButton, b.closeButton) &&
         same(a.firstGripDot, b.firstGripDot) && a.gripDots == b.gripDots && a.gripPitch == b.gripPitch &&
         a.gripShade == b.gripShade && a.fontHeight == b.fontHeight;
}

void PrintTo(const AlertLayout& l, std::ostream* os) {
  *os << "\n  size         " << l.size.cx << " x " << l.size.cy << "\n  caption      " << Text(l.caption)
      << "\n  image        " << Text(l.image) << "\n  header       " << Text(l.header) << "\n  message      "
      << Text(l.message) << "\n  headerBox    " << Text(l.headerBox) << "\n  messageBox   " << Text(l.messageBox)
      << "\n  closeButton  " << Text(l.closeButton) << "\n  firstGripDot " << Text(l.firstGripDot)
      << "\n  grip         " << l.gripDots << " dots, pitch " << l.gripPitch << ", shade " << l.gripShade
      << "\n  fontHeight   " << l.fontHeight << "\n";
}

TEST(AlertLayout, RectanglesAtEachDpi) {
  const struct {
    int dpi;
    AlertTextSizes text;
    AlertLayout want;
    int messageWidth;
  } kCases[] = {
      // want: size, caption, image, header, message, headerBox, messageBox, closeButton, firstGripDot,
      // gripDots, gripPitch, gripShade, fontHeight (the order of AlertLayout).
      {96, {{75, 15}, {220, 45}},
       {{329, 76}, {0, 0, 329, 8}, {8, 13, 56, 61}, {61, 13, 136, 28}, {69, 28, 289, 73},
        {61, 13, 296, 28}, {69, 28, 296, 75}, {312, 10, 327, 25}, {147, 3, 149, 5}, 9, 4, 1, -12},
       227},
      // 1.5 times, each edge rounded to the nearest pixel; the message's height is cut at the frame.
      {144, {{112, 23}, {330, 69}},
       {{494, 114}, {0, 0, 494, 12}, {12, 20, 84, 92}, {92, 20, 204, 43}, {104, 43, 434, 112},
        {92, 20, 444, 43}, {104, 43, 444, 113}, {468, 15, 491, 38}, {221, 5, 224, 8}, 9, 6, 2, -18},
       340},
      // Texts wider and taller than the notice: cut at the text column and at the frame.
      {192, {{500, 30}, {460, 120}},
       {{658, 152}, {0, 0, 658, 16}, {16, 26, 112, 122}, {122, 26, 592, 56}, {138, 56, 592, 151},
        {122, 26, 592, 56}, {138, 56, 592, 151}, {624, 20, 654, 50}, {295, 6, 299, 10}, 9, 8, 2, -24},
       454},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " DPI");
    EXPECT_EQ(c.want, LayOutAlert(c.dpi, c.text));
    EXPECT_EQ(c.messageWidth, AlertMessageWidth(c.dpi));
  }
}

TEST(AlertLayout, WhatLiesUnderAPoint) {
  const struct {
    int dpi;
    AlertTextSizes text;
    POINT at;
    AlertPart part;
  } kCases[] = {
      {96, {{75, 15}, {220, 45}}, {319, 17}, AlertPart::CloseButton},
      {96, {{75, 15}, {220, 45}}, {312, 10}, AlertPart::CloseButton},  // its top-left pixel
      {96, {{75, 15}, {220, 45}}, {327, 17}, AlertPart::FreeSpot},     // right of it
      {96, {{75, 15}, {220, 45}}, {100, 40}, AlertPart::Message},
      {96, {{75, 15}, {220, 45}}, {288, 40}, AlertPart::Message},      // the message's last column
      {96, {{75, 15}, {220, 45}}, {289, 40}, AlertPart::FreeSpot},     // past it, inside the text column
      {96, {{75, 15}, {220, 45}}, {70, 18}, AlertPart::Header},
      {96, {{75, 15}, {220, 45}}, {140, 18}, AlertPart::FreeSpot},     // right of the header
      {96, {{75, 15}, {220, 45}}, {30, 35}, AlertPart::Image},
      {96, {{75, 15}, {220, 45}}, {100, 3}, AlertPart::FreeSpot},      // the caption strip
      {96, {{75, 15}, {220, 45}}, {3, 40}, AlertPart::FreeSpot},       // left of the icon
      {96, {{75, 15}, {220, 45}}, {300, 65}, AlertPart::FreeSpot},
      {96, {{75, 15}, {220, 45}}, {329, 40}, AlertPart::Outside},
      {96, {{75, 15}, {220, 45}}, {-1, 10}, AlertPart::Outside},
      {96, {{75, 15}, {0, 0}}, {100, 40}, AlertPart::FreeSpot},        // no message: nothing there
      {144, {{112, 23}, {330, 69}}, {479, 26}, AlertPart::CloseButton},
      {144, {{112, 23}, {330, 69}}, {150, 60}, AlertPart::Message},
      {144, {{112, 23}, {330, 69}}, {100, 30}, AlertPart::Header},
      {144, {{112, 23}, {330, 69}}, {40, 50}, AlertPart::Image},
      {144, {{112, 23}, {330, 69}}, {450, 100}, AlertPart::FreeSpot},
      {144, {{112, 23}, {330, 69}}, {494, 50}, AlertPart::Outside},
      {192, {{500, 30}, {460, 120}}, {639, 35}, AlertPart::CloseButton},
      {192, {{500, 30}, {460, 120}}, {200, 80}, AlertPart::Message},
      {192, {{500, 30}, {460, 120}}, {591, 40}, AlertPart::Header},    // a long header, cut at the column
      {192, {{500, 30}, {460, 120}}, {600, 40}, AlertPart::FreeSpot},
      {192, {{500, 30}, {460, 120}}, {50, 70}, AlertPart::Image},
      {192, {{500, 30}, {460, 120}}, {200, 151}, AlertPart::FreeSpot}, // the frame row below the message
      {192, {{500, 30}, {460, 120}}, {0, 152}, AlertPart::Outside},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " DPI at " << c.at.x << "," << c.at.y);
    EXPECT_STREQ(Name(c.part), Name(AlertHitTest(LayOutAlert(c.dpi, c.text), c.at)));
  }
}

TEST(AlertLayout, InTheCornerOfTheWorkAreaWithoutMargin) {
  const struct {
    RECT work;
    RECT expected;
  } kCases[] = {
      {{0, 0, 1280, 780}, {951, 704, 1280, 780}},       // taskbar at the bottom
      {{0, 40, 1280, 800}, {951, 724, 1280, 800}},      // taskbar at the top
      {{62, 0, 1920, 1080}, {1591, 1004, 1920, 1080}},  // taskbar on the left
      {{0, 0, 1218, 1024}, {889, 948, 1218, 1024}},     // taskbar on the right
      {{-1920, -200, 0, 880}, {-329, 804, 0, 880}},     // a monitor left of and above the primary
      {{0, 0, 300, 60}, {-29, -16, 300, 60}},           // smaller than the notice: the corner still wins
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(Text(c.work));
    EXPECT_EQ(Text(c.expected), Text(AlertBounds(c.work, SIZE{329, 76})));
  }
}
