// For comparison only: the least program that does the bare 25 ms tick, with nothing else: the
// pointer (GetCursorPos), the crosshair region, SetWindowRgn and the raise, on a full-screen,
// topmost, layered window that lets the mouse through.
#include <windows.h>

#include "crosshair.h"

namespace {

HWND g_overlay;  // a throwaway benchmark program: one window, nothing else
int g_width, g_height;

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  POINT p{};
  ::GetCursorPos(&p);
  UniqueRgn region = ComputeCrosshairRegion({p.x, p.y, g_width, g_height, 1});
  if (region && ::SetWindowRgn(g_overlay, region.get(), TRUE)) region.release();
  ::SetWindowPos(g_overlay, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = instance;
  wc.hbrBackground = ::CreateSolidBrush(RGB(0, 0, 255));
  wc.lpszClassName = L"BareTickOverlay";
  ::RegisterClassW(&wc);
  g_width = ::GetSystemMetrics(SM_CXSCREEN);
  g_height = ::GetSystemMetrics(SM_CYSCREEN);
  const DWORD ex = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TRANSPARENT;
  g_overlay = ::CreateWindowExW(ex, wc.lpszClassName, L"BareTick", WS_POPUP, 0, 0, g_width, g_height, nullptr, nullptr,
                                instance, nullptr);
  ::SetLayeredWindowAttributes(g_overlay, 0, 255, LWA_ALPHA);
  Tick(nullptr, 0, 0, 0);
  ::ShowWindow(g_overlay, SW_SHOWNA);
  ::SetTimer(nullptr, 0, 25, Tick);
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
  return 0;
}
