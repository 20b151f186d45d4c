// A small notice that fades in at the bottom-right corner of the work area, stays a while and
// fades out once the pointer is away from it.
#pragma once

#include <string>

#include "classes.h"
#include "handles.h"

class TJvDesktopAlert : public TComponent {
 public:
  explicit TJvDesktopAlert(TComponent* owner);
  ~TJvDesktopAlert() override;

  std::wstring HeaderText;
  std::wstring MessageText;
  void SetImage(HICON icon);  // takes a copy
  unsigned DisplayDuration = 3000;  // ms fully shown

  // Shows the notice and returns at once; it then lives on its own timers.
  void Execute();
};
