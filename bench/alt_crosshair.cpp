// For comparison only: the same job done the other common way, with two one-pixel topmost
// windows moved to the pointer every 25 ms instead of one full-screen window re-shaped by a region.
#include <windows.h>

namespace {

HWND g_vertical, g_horizontal;  // a throwaway benchmark program: two windows, nothing else

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  POINT p;
  ::GetCursorPos(&p);
  const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
  ::SetWindowPos(g_vertical, HWND_TOPMOST, p.x, 0, 1, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ::SetWindowPos(g_horizontal, HWND_TOPMOST, 0, p.y, w, 1, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = instance;
  wc.hbrBackground = ::CreateSolidBrush(RGB(0, 0, 255));
  wc.lpszClassName = L"AltCrosshairLine";
  ::RegisterClassW(&wc);
  const DWORD ex = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT;
  g_vertical = ::CreateWindowExW(ex, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
  g_horizontal = ::CreateWindowExW(ex, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
  ::SetTimer(nullptr, 0, 25, Tick);
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
  return 0;
}
