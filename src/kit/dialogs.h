// Message boxes: the system's task dialog (common controls 6, which the program's manifest asks for).
#pragma once

#include <string>

// The kinds of box the program shows: an information box with one OK button.
enum class TMsgDlgType { mtInformation };

using TMsgDlgButtons = unsigned;
constexpr TMsgDlgButtons mbOK = 1u << 2;

// A modal task dialog; X and Y of -1 centre it in the primary monitor's work area. Returns the
// modal result of the button pressed: IDOK, or IDCANCEL when Esc or its close box dismissed it.
int MessageDlgPosHelp(const std::wstring& message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext, int x,
                      int y, const std::wstring& helpFile);

// The caption for a type: "Information".
std::wstring MessageDlgCaption(TMsgDlgType type);
