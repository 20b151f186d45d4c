// Modal results: what a modal form returns, and the receiver a button hands its result to (the
// form it sits on), so that buttons need not know forms.
#pragma once

#include <windows.h>

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = IDOK;
constexpr TModalResult mrCancel = IDCANCEL;

class ModalResultReceiver {
 public:
  virtual void SetModalResult(TModalResult result) = 0;

 protected:
  ~ModalResultReceiver() = default;
};
