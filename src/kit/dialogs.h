// Message boxes: the task dialog where the common controls offer it, else our own message form.
#pragma once

#include <memory>
#include <string>

#include "forms.h"

// The kinds of box the program shows: an information box with one OK button.
enum class TMsgDlgType { mtInformation };

using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbOK = 1u << 2;

// A modal message box; X and Y of -1 centre it in the primary monitor's work area. Returns the
// modal result of the button pressed (IDOK, or IDCANCEL when dismissed otherwise).
// With the common controls 6 it is a task dialog, which Esc and its close box also dismiss;
// otherwise our own message form.
int MessageDlgPosHelp(const std::wstring& message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext, int x,
                      int y, const std::wstring& helpFile);

// The caption for a type: "Information".
std::wstring MessageDlgCaption(TMsgDlgType type);

// Whether the loaded common controls offer the task dialog (version 6, asked for by the manifest).
bool TaskDialogAvailable();

// The message form shown when there is no task dialog: the type's icon, the text and the OK button
// (the default; Esc clicks it too), centred on the primary monitor's work area. Ownerless: the
// caller frees it.
std::unique_ptr<TForm> CreateMessageDialog(const std::wstring& message, TMsgDlgType type, TMsgDlgButtons buttons);
