#include "platformquirks.h"

#include "handles.h"

MenuForegroundWindow::MenuForegroundWindow(HWND owner, POINT at) {
  CreateParams p;
  p.style = WS_POPUP;
  p.exStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;  // no taskbar button; made foreground only on purpose
  p.x = at.x;
  p.y = at.y;
  p.width = 1;
  p.height = 1;
  p.parent = owner;
  CreateWindowHandle(p);
  UniqueRgn nothing(::CreateRectRgn(0, 0, 0, 0));
  if (nothing && ::SetWindowRgn(WindowHandle(), nothing.get(), FALSE)) nothing.release();  // the window owns it now
  ::ShowWindow(WindowHandle(), SW_SHOWNA);
  ::SetForegroundWindow(WindowHandle());
}
