// Inside the harness: running commands on the host (outside Wine) and reading what they leave, and
// the virtual screen's geometry those commands are given in.
#pragma once

#include <windows.h>

#include <string>

namespace e2e {

// The system's words for an error code, on one line.
std::string ErrorText(DWORD error);
// A file name on the host no other test program uses.
std::string HostTempBase();
std::wstring Widen(const std::string& s);
// A screen metric that is a size, waited for while the system answers 0.
int ScreenSize(int index);
// The virtual screen's top-left, the X root window's origin.
POINT RootOrigin();
// Starts a shell command line on the host, not waiting; it writes its exit code into `base`.rc.
bool StartOnHost(const std::string& command, const std::string& base);
// The exit code a command started by StartOnHost wrote, or -1 when it has not ended within `ms`.
int WaitOnHost(const std::string& base, DWORD ms);
// A file on the host, read and removed.
std::string ReadHostFile(const std::string& file);

}  // namespace e2e
