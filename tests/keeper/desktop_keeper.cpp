// Keeps a test desktop open between test programs. Wine closes a virtual desktop one second after
// the last program in it ends, and a program started in that second can find it half gone: the
// desktop window about to close, or a second explorer that gives way to the closing one and leaves
// no desktop at all. This program stays in the desktop, with a message-only window and nothing on
// the screen, until its wineserver is stopped.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // Any window ties the thread to the desktop; a message-only one is seen by nobody.
  HWND window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  if (!window) return 1;
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
  return 0;
}
