// Message boxes: the system's task dialog (common controls 6, which the program's manifest asks for).
#pragma once

#include <string>

// The kinds of box the program shows: an information box ("Information", its icon and one OK button).
enum class TMsgDlgType { mtInformation };

// A modal task dialog; X and Y of -1 centre it in the primary monitor's work area. Returns the
// modal result of the button pressed: IDOK, or IDCANCEL when Esc or its close box dismissed it.
int MessageDlgPos(const std::wstring& message, TMsgDlgType type, int x, int y);
