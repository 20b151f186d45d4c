// Pictures of the whole screen, read from the X server, and the crosshair found in them.
#include "harness.h"
#include "harness_host.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cwctype>
#include <cstdlib>
#include <string>
#include <utility>

namespace e2e {

Shot Shot::Settled(const std::vector<HWND>& painted, DWORD ms) {
  const ULONGLONG end = ::GetTickCount64() + ms;
  // A window of another thread is sent its WM_PAINT, and this call returns once it has been handled.
  for (HWND w : painted)
    if (::IsWindow(w)) ::RedrawWindow(w, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  // This thread's messages before each picture: a window of the test's own paints then.
  Pump(0);
  Shot last = Take();
  for (;;) {
    Pump(0);
    Shot now = Take();
    if (now.SameAs(last)) return now;
    if (::GetTickCount64() >= end) {
      ADD_FAILURE() << "the screen did not settle: it still changed between two pictures after " << ms << " ms";
      return now;
    }
    last = std::move(now);
  }
}

Shot Shot::Take() {
  // Read from the X server, which applies window regions. GDI's own screen capture under Wine
  // returns a shaped window's whole surface, regions ignored, so it cannot see the crosshair as
  // the user does.
  Shot s;
  s.width_ = ScreenSize(SM_CXVIRTUALSCREEN);
  s.height_ = ScreenSize(SM_CYVIRTUALSCREEN);
  s.left_ = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
  s.top_ = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
  const std::string file = HostTempBase() + ".rgb";
  // A shot that cannot be had fails the test: an empty one would pass every check that the lines are gone.
  if (const int rc = RunOnHost("import -window root -depth 8 rgb:" + file); rc != 0) {
    ADD_FAILURE() << "no screenshot: import " << (rc < 0 ? "did not end in time" : "ended with " + std::to_string(rc));
    return s;
  }
  const std::wstring path = L"Z:" + Widen(file);
  const size_t bytes = static_cast<size_t>(s.width_) * static_cast<size_t>(s.height_) * 3;
  std::vector<unsigned char> rgb;
  if (FILE* f = _wfopen(path.c_str(), L"rb")) {
    rgb.resize(bytes);
    const size_t got = std::fread(rgb.data(), 1, bytes, f);
    std::fclose(f);
    if (got != bytes) rgb.clear();
  }
  ::DeleteFileW(path.c_str());
  if (rgb.empty()) {
    ADD_FAILURE() << "no screenshot: " << file << " is missing or short of " << bytes << " bytes";
    return s;
  }
  s.pixels_.resize(bytes / 3);
  for (size_t i = 0; i < s.pixels_.size(); ++i)
    s.pixels_[i] = (DWORD{rgb[3 * i]} << 16) | (DWORD{rgb[3 * i + 1]} << 8) | DWORD{rgb[3 * i + 2]};
  return s;
}

COLORREF Shot::At(int x, int y) const {
  x -= left_;
  y -= top_;
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return CLR_INVALID;
  const DWORD p = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

std::wstring Shot::Save(const std::wstring& name) const {
  std::wstring dir = L".";
  if (const wchar_t* env = _wgetenv(L"TREVELYX_SHOTS")) {
    dir = env;
    ::CreateDirectoryW(dir.c_str(), nullptr);
  }
  const std::wstring path = dir + L"/" + name + L".bmp";
  BITMAPFILEHEADER fh{};
  BITMAPINFOHEADER ih{};
  ih.biSize = sizeof ih;
  ih.biWidth = width_;
  ih.biHeight = -height_;
  ih.biPlanes = 1;
  ih.biBitCount = 32;
  const DWORD bytes = static_cast<DWORD>(pixels_.size() * 4);
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof ih;
  fh.bfSize = fh.bfOffBits + bytes;
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return L"";
  std::fwrite(&fh, sizeof fh, 1, f);
  std::fwrite(&ih, sizeof ih, 1, f);
  std::fwrite(pixels_.data(), 4, pixels_.size(), f);
  std::fclose(f);
  return path;
}

namespace {
// How far from the crossing the bands are looked at, either way along each.
constexpr int kLineProbes[] = {-200, -60, -40, 40, 60, 200};

bool OnScreen(const Shot& s, POINT p) { return s.At(p.x, p.y) != CLR_INVALID; }
}  // namespace

testing::AssertionResult LinesAt(const Shot& s, POINT at, COLORREF color, int thickness) {
  const LONG x = at.x, y = at.y, t = thickness;
  std::vector<POINT> on, off;
  for (int d : kLineProbes) {
    for (LONG i = 0; i < t; ++i) {
      on.push_back({x + i, y + d});  // the vertical band
      on.push_back({x + d, y + i});  // the horizontal band
    }
    off.push_back({x - 1, y + d});
    off.push_back({x + t, y + d});
    off.push_back({x + d, y - 1});
    off.push_back({x + d, y + t});
  }
  // Right outside the hole and the crossing square the bands go on.
  const LONG beyond = t < 2 ? 2 : t;
  on.push_back({x, y - 2});
  on.push_back({x - 2, y});
  on.push_back({x, y + beyond});
  on.push_back({x + beyond, y});
  for (LONG i = 0; i < t; ++i)
    for (LONG j = 0; j < t; ++j) off.push_back({x + i, y + j});  // the crossing square
  for (LONG i = -1; i <= 1; ++i)
    for (LONG j = -1; j <= 1; ++j) off.push_back({x + i, y + j});  // the hole
  int looked = 0;
  for (const POINT& p : on) {
    if (!OnScreen(s, p)) continue;
    if (s.At(p.x, p.y) != color)
      return testing::AssertionFailure() << "no lines at " << x << "," << y << ": (" << p.x << "," << p.y << ") is "
                                         << std::hex << s.At(p.x, p.y) << ", not the line colour " << color;
    ++looked;
  }
  if (looked == 0) return testing::AssertionFailure() << "no pixel of lines at " << x << "," << y << " is on the screen";
  for (const POINT& p : off)
    if (s.At(p.x, p.y) == color)
      return testing::AssertionFailure() << "not the lines at " << x << "," << y << " " << t << " pixels thick: ("
                                         << p.x << "," << p.y << ") should not be a line pixel";
  return testing::AssertionSuccess();
}

bool LinesShownAround(POINT at, COLORREF color) { return bool(LinesAt(Shot::Take(), at, color)); }

bool LinesGoneAround(POINT at, COLORREF color) {
  const Shot s = Shot::Take();
  for (int d : kLineProbes)
    if (s.At(at.x, at.y + d) == color || s.At(at.x + d, at.y) == color) return false;
  return true;
}

bool InkIn(const Shot& shot, const RECT& r) {
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x) {
      const COLORREF c = shot.At(x, y);
      if (c != CLR_INVALID && GetRValue(c) < 64 && GetGValue(c) < 64 && GetBValue(c) < 64) return true;
    }
  return false;
}

Shot DrawnShot(HWND window, HWND captioned, DWORD ms) {
  RECT area{}, caption{};
  Shot last;
  bool before = false;
  const bool drawn = WaitUntil([&] {
    ::GetWindowRect(window, &area);
    ::GetWindowRect(captioned, &caption);
    Shot now = Shot::Take();
    bool same = before;
    for (LONG y = area.top; same && y < area.bottom; ++y)
      for (LONG x = area.left; same && x < area.right; ++x) same = now.At(x, y) == last.At(x, y);
    before = InkIn(now, caption);
    last = std::move(now);
    return same && before;
  }, ms);
  if (!drawn) ADD_FAILURE() << "the window was not drawn, or did not stop changing, within " << ms << " ms";
  return last;
}

}  // namespace e2e
