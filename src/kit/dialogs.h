// Message boxes: the task dialog where the common controls offer it, else our own message form.
#pragma once

#include <memory>
#include <string>

#include "forms.h"

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbYes = 1u << 0;
constexpr TMsgDlgButtons mbNo = 1u << 1;
constexpr TMsgDlgButtons mbOK = 1u << 2;
constexpr TMsgDlgButtons mbCancel = 1u << 3;

// A modal message box; X and Y of -1 centre it in a monitor's work area. Returns the modal result
// of the button pressed (the modal results are the button ids IDOK, IDCANCEL, IDYES, IDNO).
// With the common controls 6 it is a task dialog, which Esc and its close box also dismiss;
// otherwise our own message form.
int MessageDlgPosHelp(const std::wstring& message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext, int x,
                      int y, const std::wstring& helpFile);

// The caption for a type: "Warning", "Error", "Information", "Confirmation"; mtCustom takes the
// application's title.
std::wstring MessageDlgCaption(TMsgDlgType type);

// Whether the loaded common controls offer the task dialog (version 6, asked for by the manifest).
bool TaskDialogAvailable();

// The message form shown when there is no task dialog: the type's icon, the text and the buttons
// (the first of OK, Yes is the default; Esc clicks Cancel, else No, else OK), centred on the
// primary monitor's work area. Ownerless: the caller frees it.
std::unique_ptr<TForm> CreateMessageDialog(const std::wstring& message, TMsgDlgType type, TMsgDlgButtons buttons);
