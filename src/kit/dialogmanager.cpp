#include "dialogmanager.h"

namespace {

struct ItemSearch {
  int id;
  HWND found;
};

BOOL CALLBACK FindItem(HWND child, LPARAM lparam) {
  auto* search = reinterpret_cast<ItemSearch*>(lparam);
  if (::GetDlgCtrlID(child) != search->id) return TRUE;
  search->found = child;
  return FALSE;
}

// The control of the dialog with the id, at any depth, or nullptr.
HWND DialogItem(HWND dialog, int id) {
  ItemSearch search{id, nullptr};
  ::EnumChildWindows(dialog, FindItem, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

constexpr LRESULT kPushButton = DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON;

LRESULT DialogCode(HWND control) { return ::SendMessageW(control, WM_GETDLGCODE, 0, 0); }

BOOL CALLBACK FindDefaultPushButton(HWND child, LPARAM lparam) {
  if (!(DialogCode(child) & DLGC_DEFPUSHBUTTON)) return TRUE;
  *reinterpret_cast<HWND*>(lparam) = child;
  return FALSE;
}

// Gives the push button `lparam` the default look and takes it from every other one.
BOOL CALLBACK MarkDefaultPushButton(HWND child, LPARAM lparam) {
  const LRESULT code = DialogCode(child);
  const bool wanted = child == reinterpret_cast<HWND>(lparam);
  if (wanted && (code & DLGC_UNDEFPUSHBUTTON)) ::SendMessageW(child, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  if (!wanted && (code & DLGC_DEFPUSHBUTTON)) ::SendMessageW(child, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  return TRUE;
}

}  // namespace

HWND ClickableDialogItem(HWND dialog, int id) {
  HWND item = DialogItem(dialog, id);
  return item && ::IsWindowEnabled(item) ? item : nullptr;
}

void TellDefaultButton(HWND dialog) {
  HWND button = nullptr;
  ::EnumChildWindows(dialog, FindDefaultPushButton, reinterpret_cast<LPARAM>(&button));
  if (!button) return;
  ::SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(::GetDlgCtrlID(button)), 0);
  // Where the dialog manager cannot reach the button by its id, it may take the look from it.
  ShowDefaultButton(dialog);
}

void ShowDefaultButton(HWND dialog) {
  HWND focus = ::GetFocus();
  HWND shown = nullptr;
  if (focus && ::IsChild(dialog, focus) && (DialogCode(focus) & kPushButton)) {
    shown = focus;
  } else {
    const LRESULT defId = ::SendMessageW(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(defId) == DC_HASDEFID) shown = DialogItem(dialog, LOWORD(defId));
  }
  ::EnumChildWindows(dialog, MarkDefaultPushButton, reinterpret_cast<LPARAM>(shown));
}
