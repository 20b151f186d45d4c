// What a form of ours adds to the system's dialog manager, which looks for a dialog's buttons only
// among its own children (GetDlgItem), while ours sit in panels: the default push button told to
// it, the default look kept on exactly one push button, and a command that names a button by id
// alone handed to that button at any depth.
#pragma once

#include <windows.h>

// The control of `dialog` with the id, at any depth, if it can be clicked (it is enabled); nullptr
// otherwise. For a command that names a button by id alone: Esc's IDCANCEL, and Enter's IDOK where
// the dialog manager did not find the button.
HWND ClickableDialogItem(HWND dialog, int id);

// Once the dialog's controls exist: tells the dialog manager its default button (DM_SETDEFID), the
// push button made the default (TBitBtn::SetDefault), rather than leaving DM_GETDEFID to what the
// dialog manager finds, and gives that button the default look.
void TellDefaultButton(HWND dialog);

// After a move of the focus (WM_NEXTDLGCTL), exactly one push button looks like the default: the one
// with the focus, or the dialog's default button (DM_GETDEFID) when the focus is on another control.
void ShowDefaultButton(HWND dialog);
