// Move-only owners for Win32 handles: one owner per handle, released exactly once.
#pragma once

#include <windows.h>

#include <utility>

template <typename T, void (*Close)(T)>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(T h) : h_(h) {}
  ~UniqueHandle() { reset(); }

  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : h_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  T get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

  // Gives the handle away without closing it (for example to SetWindowRgn, which takes it over).
  T release() {
    T h = h_;
    h_ = nullptr;
    return h;
  }

  // Closing must not disturb an error code the caller is about to read.
  void reset(T h = nullptr) {
    if (h_ && h_ != h) {
      const DWORD err = ::GetLastError();
      Close(h_);
      ::SetLastError(err);
    }
    h_ = h;
  }

 private:
  T h_ = nullptr;
};

namespace handle_close {
inline void Rgn(HRGN h) { ::DeleteObject(h); }
inline void Brush(HBRUSH h) { ::DeleteObject(h); }
inline void Font(HFONT h) { ::DeleteObject(h); }
inline void Bitmap(HBITMAP h) { ::DeleteObject(h); }
inline void Icon(HICON h) { ::DestroyIcon(h); }
inline void Menu(HMENU h) { ::DestroyMenu(h); }
inline void MemDC(HDC h) { ::DeleteDC(h); }
}  // namespace handle_close

using UniqueRgn = UniqueHandle<HRGN, handle_close::Rgn>;
using UniqueBrush = UniqueHandle<HBRUSH, handle_close::Brush>;
using UniqueFont = UniqueHandle<HFONT, handle_close::Font>;
using UniqueBitmap = UniqueHandle<HBITMAP, handle_close::Bitmap>;
using UniqueIcon = UniqueHandle<HICON, handle_close::Icon>;
using UniqueMenu = UniqueHandle<HMENU, handle_close::Menu>;
using UniqueMemDC = UniqueHandle<HDC, handle_close::MemDC>;

// An image list (commctrl.h's HIMAGELIST), declared here without the whole of commctrl.h.
struct _IMAGELIST;
namespace handle_close {
void ImageList(_IMAGELIST* h);  // ImageList_Destroy
}  // namespace handle_close
using UniqueImageList = UniqueHandle<_IMAGELIST*, handle_close::ImageList>;

// A visual style's theme data (uxtheme.h's HTHEME, a HANDLE), declared here without uxtheme.h.
namespace handle_close {
void Theme(HANDLE h);  // CloseThemeData
}  // namespace handle_close
using UniqueTheme = UniqueHandle<HANDLE, handle_close::Theme>;

// Puts a GDI object into a DC for one scope and puts the old one back.
class SelectObjectScope {
 public:
  SelectObjectScope(HDC dc, HGDIOBJ obj) : dc_(dc), old_(::SelectObject(dc, obj)) {}
  ~SelectObjectScope() { ::SelectObject(dc_, old_); }
  SelectObjectScope(const SelectObjectScope&) = delete;
  SelectObjectScope& operator=(const SelectObjectScope&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A window's DC for one scope (GetDC / ReleaseDC).
class WindowDC {
 public:
  explicit WindowDC(HWND wnd) : wnd_(wnd), dc_(::GetDC(wnd)) {}
  ~WindowDC() {
    if (dc_) ::ReleaseDC(wnd_, dc_);
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND wnd_;
  HDC dc_;
};

// A window's painting for one scope (BeginPaint / EndPaint): it ends however the scope is left.
class PaintScope {
 public:
  explicit PaintScope(HWND wnd) : wnd_(wnd), dc_(::BeginPaint(wnd, &ps_)) {}
  ~PaintScope() {
    if (dc_) ::EndPaint(wnd_, &ps_);
  }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND wnd_;
  PAINTSTRUCT ps_{};
  HDC dc_;
};
