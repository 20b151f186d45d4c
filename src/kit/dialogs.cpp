// Stand-in until the task dialog is built.
#include "dialogs.h"

#include <windows.h>

int MessageDlgPosHelp(const std::wstring& message, TMsgDlgType, TMsgDlgButtons, int, int, int, const std::wstring&) {
  return ::MessageBoxW(nullptr, message.c_str(), L"Information", MB_OK | MB_ICONINFORMATION);
}
