#include "dialogs.h"

#include <windows.h>
#include <commctrl.h>

#include "application.h"
#include "modalloop.h"
#include "platformquirks.h"
#include "sysutils.h"
#include "workarea.h"

namespace {

HWND DialogParent() {
  if (Application && Application->Handle()) return Application->Handle();
  return ::GetActiveWindow();
}

struct Placement {
  int x, y;
};

HRESULT CALLBACK TaskDialogCallback(HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR data) {
  if (notification == TDN_CREATED) {
    LetEscapeCloseTaskDialog(dialog);
    // The box has no visible parent to be centred on: it goes to the primary monitor's work area,
    // where the notice and the Options dialog are too, and never straddles two monitors.
    const auto* place = reinterpret_cast<const Placement*>(data);
    const RECT work = PrimaryWorkArea();
    RECT r{};
    ::GetWindowRect(dialog, &r);
    const POINT at = PlaceInWorkArea(work, SIZE{r.right - r.left, r.bottom - r.top}, place->x, place->y);
    ::SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return S_OK;
}

const wchar_t* Caption(TMsgDlgType) { return L"Information"; }

}  // namespace

int MessageDlgPos(const std::wstring& message, TMsgDlgType type, int x, int y) {
  Placement place{x, y};
  TASKDIALOGCONFIG cfg{};
  cfg.cbSize = sizeof cfg;
  cfg.hwndParent = DialogParent();
  cfg.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  cfg.pszWindowTitle = Caption(type);
  cfg.pszContent = message.c_str();
  cfg.dwCommonButtons = TDCBF_OK_BUTTON;
  cfg.nDefaultButton = IDOK;
  cfg.pszMainIcon = TD_INFORMATION_ICON;
  cfg.pfCallback = TaskDialogCallback;
  cfg.lpCallbackData = reinterpret_cast<LONG_PTR>(&place);
  int pressed = 0;
  HRESULT shown;
  {
    // Modal to the whole application, as our own forms are; the task dialog by itself would only
    // disable its parent.
    const ThreadWindowsDisabled modal;
    // Imported, not looked up: the manifest the program ships with brings the common controls 6,
    // which have it, so there is no older box to fall back to.
    shown = ::TaskDialogIndirect(&cfg, &pressed, nullptr, nullptr);
  }
  if (FAILED(shown)) RaiseLastOSError(static_cast<DWORD>(shown));
  return pressed;
}
