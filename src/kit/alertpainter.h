// How the start-up notice is drawn: the caption strip with its grip, the body, the icon, the texts,
// the frame, and the close button, which is the system's own (the visual style's, or the classic
// caption button when no style is active). Everything it draws with is made once, with it.
#pragma once

#include <windows.h>

#include <string>

#include "alertlayout.h"
#include "handles.h"

struct AlertContent {
  const std::wstring& header;
  const std::wstring& message;
  HICON image;  // may be null
};

// What the pointer does to the notice's look.
struct AlertLook {
  bool buttonHot = false;      // the pointer is on the close button
  bool buttonPushed = false;   // ... with the button held down on it
  bool messageHot = false;     // navy and underlined: the pointer is on the message, our application active

  bool operator==(const AlertLook& o) const {
    return buttonHot == o.buttonHot && buttonPushed == o.buttonPushed && messageHot == o.messageHot;
  }
};

class AlertPainter {
 public:
  // For `window`, whose visual style it follows; the fonts at `fontHeight` (LOGFONT's).
  AlertPainter(HWND window, int fontHeight);

  // The texts' sizes with the notice's fonts, the message wrapped at `messageWidth`.
  AlertTextSizes Measure(const AlertContent& content, int messageWidth) const;
  // WM_PAINT: the whole window, drawn aside first so that it never flickers.
  void Paint(const AlertLayout& layout, const AlertContent& content, const AlertLook& look) const;
  // WM_THEMECHANGED, WM_SYSCOLORCHANGE or high contrast switched: the visual style was switched on,
  // off or to another, or the colours changed. In high contrast the notice is drawn in the system's
  // colours (window, window text, frame) with the classic close button, so that it stays readable
  // in any scheme; otherwise in its own blues.
  void ThemeChanged();
  bool HighContrast() const { return highContrast_; }

 private:
  void PaintAll(HDC dc, const AlertLayout& layout, const AlertContent& content, const AlertLook& look) const;
  void PaintCloseButton(HDC dc, const RECT& r, const AlertLook& look) const;

  HWND window_;
  bool highContrast_ = false;
  UniqueTheme theme_;  // the visual style's window parts; empty without a style
  UniqueFont headerFont_, messageFont_, hotFont_;
  UniqueBrush gripLight_, gripShadow_, frame_;
};
