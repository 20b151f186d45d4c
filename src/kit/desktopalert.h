// A small notice that fades in at the bottom-right corner of the work area, stays a while and
// fades out once the pointer is away from it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "classes.h"
#include "handles.h"

// Where a notice of `size` goes: its bottom-right corner on the work area's, without margin.
RECT AlertBounds(const RECT& workArea, SIZE size);

// The notice's fixed size and layout, in window coordinates at 96 DPI.
namespace alert_layout {
constexpr int kWidth = 329;
constexpr int kHeight = 76;
constexpr int kCaptionHeight = 8;
constexpr POINT kImageAt{8, 13};
constexpr int kImageSize = 48;
constexpr POINT kHeaderAt{61, 13};
constexpr int kMessageLeft = 69;
constexpr int kTextRight = 296;
constexpr RECT kCloseButton{312, 10, 327, 25};
constexpr int kFontHeight = -12;  // header and message text
}  // namespace alert_layout

// The notice's layout at a DPI: every size of alert_layout multiplied by dpi / 96.
struct AlertLayout {
  int width, height, captionHeight;
  POINT imageAt;
  int imageSize;
  POINT headerAt;
  int messageLeft, textRight;
  RECT closeButton;
  int fontHeight;
};
AlertLayout ScaledAlertLayout(int dpi);

class TJvDesktopAlert : public TComponent {
 public:
  explicit TJvDesktopAlert(TComponent* owner);
  ~TJvDesktopAlert() override;

  std::wstring HeaderText;
  std::wstring MessageText;
  void SetImage(HICON icon);  // takes a copy
  unsigned DisplayDuration = 3000;  // ms fully shown
  UINT StartInterval = 25, StartSteps = 10;  // fade-in: ms per step, steps
  UINT EndInterval = 50, EndSteps = 10;      // fade-out: ms per step, steps

  // Shows the notice and returns at once; it then lives on its own timers.
  void Execute();
  // Hides it at once, as its close button does.
  void Close();
  // The notice's window, once Execute has made it; it is kept (hidden) after the notice has gone.
  HWND WindowHandle() const;
  bool Showing() const;

 private:
  class AlertWindow;
  std::unique_ptr<AlertWindow> window_;
  UniqueIcon image_;
};
