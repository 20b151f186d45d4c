// A small notice that fades in at the bottom-right corner of the work area, stays a while and
// fades out once the pointer is away from it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "alerttimeline.h"
#include "classes.h"
#include "handles.h"

class TJvDesktopAlert : public TComponent {
 public:
  explicit TJvDesktopAlert(TComponent* owner);
  ~TJvDesktopAlert() override;

  std::wstring HeaderText;
  std::wstring MessageText;
  void SetImage(HICON icon);  // takes a copy
  AlertTiming StyleOptions;  // the fades and the display time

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
