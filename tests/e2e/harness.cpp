#include "harness.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cwctype>
#include <cstdlib>
#include <string>
#include <utility>

namespace e2e {

std::wstring TrevelyxPath() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path);
  return p.substr(0, p.find_last_of(L"\\/") + 1) + L"Trevelyx.exe";
}

namespace {
std::string Narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// The system's words for an error code, on one line.
std::string ErrorText(DWORD error) {
  wchar_t* text = nullptr;
  ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = text ? text : L"";
  if (text) ::LocalFree(text);
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' ')) words.pop_back();
  return "error " + std::to_string(error) + (words.empty() ? "" : " (" + Narrow(words) + ")");
}
}  // namespace

Process::Process(const std::wstring& exe) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  std::wstring cmd = L"\"" + exe + L"\"";
  if (!::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) {
    const DWORD error = ::GetLastError();
    pi_ = PROCESS_INFORMATION{};
    // Said at once, so that a test that then fails on a missing window says why.
    ADD_FAILURE() << "could not start " << Narrow(exe) << ": " << ErrorText(error);
  }
}

Process::~Process() {
  Stop();
  if (pi_.hThread) ::CloseHandle(pi_.hThread);
  if (pi_.hProcess) ::CloseHandle(pi_.hProcess);
}

bool Process::Running() const { return pi_.hProcess && ::WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }

bool Process::WaitUntilReady(DWORD ms) const {
  return pi_.hProcess && ::WaitForInputIdle(pi_.hProcess, ms) == 0;
}

bool Process::WaitForExit(DWORD ms) const {
  return pi_.hProcess && ::WaitForSingleObject(pi_.hProcess, ms) == WAIT_OBJECT_0;
}

DWORD Process::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (pi_.hProcess) ::GetExitCodeProcess(pi_.hProcess, &code);
  return code;
}

void Process::Stop() {
  if (!Running()) return;
  // As "Exit" does: a killed program would leave its icon behind in the tray until the pointer
  // passes over it, where it could catch the next test's click.
  for (HWND w : WindowsOf(Id()))
    if (TextOf(w) == L"Trevelyx 1.0") ::PostMessageW(w, WM_CLOSE, 0, 0);
  if (!WaitForExit(3000)) Kill();
}

void Process::Kill() {
  if (Running()) {
    ::TerminateProcess(pi_.hProcess, 99);
    ::WaitForSingleObject(pi_.hProcess, 5000);
  }
}

bool WaitUntil(const std::function<bool()>& condition, DWORD ms, DWORD stepMs) {
  const ULONGLONG end = ::GetTickCount64() + ms;
  for (;;) {
    if (condition()) return true;
    if (::GetTickCount64() >= end) return condition();
    Pump(stepMs);
  }
}

namespace {
struct EnumState {
  DWORD pid;
  const wchar_t* className;
  std::vector<HWND>* out;
};

BOOL CALLBACK CollectWindow(HWND wnd, LPARAM lp) {
  auto* s = reinterpret_cast<EnumState*>(lp);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(wnd, &pid);
  if (pid == s->pid && (!s->className || ClassOf(wnd) == s->className)) s->out->push_back(wnd);
  return TRUE;
}
}  // namespace

std::vector<HWND> WindowsOf(DWORD pid, const wchar_t* className) {
  std::vector<HWND> out;
  EnumState s{pid, className, &out};
  ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&s));
  return out;
}

HWND FindWindowOf(DWORD pid, const std::function<bool(HWND)>& match) {
  for (HWND w : WindowsOf(pid))
    if (match(w)) return w;
  return nullptr;
}

std::wstring ClassOf(HWND wnd) {
  wchar_t name[256] = {};
  ::GetClassNameW(wnd, name, 256);
  return name;
}

std::wstring TextOf(HWND wnd) {
  wchar_t text[1024] = {};
  ::GetWindowTextW(wnd, text, 1024);
  return text;
}

namespace {
// A file name on the host no other test program uses. Process ids are counted per Wine server, so
// test programs of other prefixes running at the same time (the other desktops, another checkout)
// have the same ones: the host's clock at the first call, in nanoseconds, tells this one apart.
std::string HostTempBase() {
  static const std::string self = [] {
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    return std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(now.QuadPart);
  }();
  static int serial = 0;
  return "/tmp/trevelyx-e2e-" + self + "-" + std::to_string(++serial);
}
std::wstring Widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }
}  // namespace

namespace {
// A screen metric that is a size. Under load Wine's GetSystemMetrics has been seen to answer 0 for
// a moment while it reads the display settings again; a size is waited for rather than divided by.
int ScreenSize(int index) {
  int size = ::GetSystemMetrics(index);
  for (const ULONGLONG end = ::GetTickCount64() + 5000; size <= 0 && ::GetTickCount64() < end; size = ::GetSystemMetrics(index))
    ::Sleep(5);
  if (size <= 0) ADD_FAILURE() << "the system reports no screen size (metric " << index << ")";
  return size > 0 ? size : 1;
}

// The virtual screen's top-left, the X root window's origin; read with its size, so it is settled.
POINT RootOrigin() {
  ScreenSize(SM_CXVIRTUALSCREEN);
  return POINT{::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN)};
}

// Starts a shell command line on the host, not waiting. Wine starts Unix programs through
// CreateProcess, but their end cannot be waited for from here: the shell writes the exit code into
// `base`.rc, renamed into place when complete. Wine hands the command line over by Windows rules:
// the shell's script is one double-quoted argument, so the command itself must not hold a double
// quote.
bool StartOnHost(const std::string& command, const std::string& base) {
  std::wstring cmd = L"/bin/sh -c \"" + Widen(command) + L"; echo $? >" + Widen(base) + L".tmp && mv " + Widen(base) +
                     L".tmp " + Widen(base) + L".rc\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "could not start /bin/sh on the host for: " << command << ": " << ErrorText(::GetLastError());
    return false;
  }
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return true;
}

// The exit code a command started by StartOnHost wrote, or -1 when it has not ended within `ms`.
int WaitOnHost(const std::string& base, DWORD ms) {
  const std::wstring path = L"Z:" + Widen(base) + L".rc";
  int rc = -1;
  const ULONGLONG end = ::GetTickCount64() + ms;
  while (::GetTickCount64() < end) {
    if (FILE* f = _wfopen(path.c_str(), L"rb")) {
      if (std::fscanf(f, "%d", &rc) != 1) rc = -1;
      std::fclose(f);
      ::DeleteFileW(path.c_str());
      break;
    }
    ::Sleep(5);
  }
  return rc;
}

std::string ReadHostFile(const std::string& file) {
  std::string text;
  if (FILE* f = _wfopen((L"Z:" + Widen(file)).c_str(), L"rb")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
  }
  ::DeleteFileW((L"Z:" + Widen(file)).c_str());
  return text;
}
}  // namespace

int RunOnHost(const std::string& command, DWORD ms) {
  const std::string base = HostTempBase();
  if (!StartOnHost(command, base)) return -1;
  return WaitOnHost(base, ms);
}

PixelSampler::PixelSampler(const std::vector<Watch>& watches, DWORD durationMs, const std::string& pressKeys)
    : base_(HostTempBase()), durationMs_(durationMs), watches_(watches) {
#ifdef TREVELYX_SAMPLER
  // The root window's origin is the virtual screen's top-left.
  const POINT origin = RootOrigin();
  const LONG left = origin.x, top = origin.y;
  std::string command = TREVELYX_SAMPLER;
  if (!pressKeys.empty()) command += " --press " + pressKeys;
  command += " --stop " + base_ + ".stop";
  command += " " + std::to_string(durationMs) + " " + base_ + ".ready";
  for (const Watch& w : watches) {
    char arg[32];
    std::snprintf(arg, sizeof arg, " %ld,%ld,%s", w.at.x - left, w.at.y - top, w.other ? "!" : "");
    command += arg;
    for (size_t i = 0; i < w.colors.size(); ++i) {
      std::snprintf(arg, sizeof arg, "%s%02x%02x%02x", i ? "/" : "", GetRValue(w.colors[i]), GetGValue(w.colors[i]),
                    GetBValue(w.colors[i]));
      command += arg;
    }
  }
  command += " >" + base_ + ".out 2>" + base_ + ".err";
  if (!StartOnHost(command, base_)) {
    error_ = "the sampler could not be started through Wine";
    return;
  }
  started_ = true;
  // Ready once every point has been read once; a sampler that ends before that says why.
  const std::wstring ready = L"Z:" + Widen(base_) + L".ready";
  const std::wstring rc = L"Z:" + Widen(base_) + L".rc";
  const ULONGLONG end = ::GetTickCount64() + 10000;
  while (::GetFileAttributesW(ready.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (::GetFileAttributesW(rc.c_str()) != INVALID_FILE_ATTRIBUTES || ::GetTickCount64() >= end) {
      Finish(2000);
      if (error_.empty()) error_ = "the sampler did not start sampling";
      return;
    }
    ::Sleep(1);
  }
  ::DeleteFileW(ready.c_str());
#else
  (void)pressKeys;
  error_ = "this test program was built without the pixel sampler";
#endif
}

PixelSampler::~PixelSampler() {
  if (started_ && !finished_) Finish(durationMs_ + 10000);
}

void PixelSampler::Finish(DWORD ms) {
  finished_ = true;
  const int rc = WaitOnHost(base_, ms);
  const std::string out = ReadHostFile(base_ + ".out");
  const std::string err = ReadHostFile(base_ + ".err");
  if (rc != 0) {
    error_ = rc == -1 ? "the sampler did not end in time" : "the sampler failed: " + err;
    return;
  }
  size_t pos = 0;
  for (size_t i = 0; i < watches_.size(); ++i) {
    Seen seen;
    int used = 0;
    unsigned long first = 0;
    if (std::sscanf(out.c_str() + pos, "%*d %*d %*s %ld %ld %lf %lf %lx%n", &seen.samples, &seen.hits, &seen.firstMs,
                    &seen.lastMs, &first, &used) != 5) {
      error_ = "the sampler's report is unreadable: " + out;
      seen_.clear();
      return;
    }
    pos += static_cast<size_t>(used);
    seen.firstColor = RGB((first >> 16) & 0xFF, (first >> 8) & 0xFF, first & 0xFF);
    seen_.push_back(seen);
  }
  std::sscanf(out.c_str() + pos, " passes %ld rate %lf elapsed %lf", &passes_, &rate_, &elapsedMs_);
}

void PixelSampler::Stop() {
  if (!started_ || finished_) return;
  if (FILE* f = _wfopen((L"Z:" + Widen(base_) + L".stop").c_str(), L"wb")) std::fclose(f);
}

const std::vector<PixelSampler::Seen>& PixelSampler::Results() {
  if (started_ && !finished_) Finish(durationMs_ + 10000);
  return seen_;
}

Shot Shot::Settled(DWORD ms) {
  const ULONGLONG end = ::GetTickCount64() + ms;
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

void Pump(DWORD ms) {
  const ULONGLONG end = ::GetTickCount64() + ms;
  do {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(5);
  } while (::GetTickCount64() < end);
}

void MouseAt(POINT at, DWORD buttonFlags) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  // Absolute coordinates run from 0 to 65535 over the primary screen.
  in.mi.dx = static_cast<LONG>((at.x * 65536LL + 32768) / ScreenSize(SM_CXSCREEN));
  in.mi.dy = static_cast<LONG>((at.y * 65536LL + 32768) / ScreenSize(SM_CYSCREEN));
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | buttonFlags;
  ::SendInput(1, &in, sizeof in);
}

void MovePointer(int x, int y) {
  MouseAt(POINT{x, y}, 0);
  // Wine moves the display's pointer only when the move changes where it believes the pointer is.
  // A late report from another program can have given it this place already while the display's
  // pointer stayed where it was; Wine then reads the display's place back a moment later and the
  // pointer seems to jump away. The display's pointer is put there too (nothing happens when it is).
  const POINT origin = RootOrigin();
  const int rootX = x - origin.x, rootY = y - origin.y;
  if (RunOnHost("xdotool mousemove " + std::to_string(rootX) + " " + std::to_string(rootY)) != 0)
    ADD_FAILURE() << "xdotool mousemove " << rootX << " " << rootY << " failed";
  POINT p{};
  if (!WaitUntil([&] {
        ::GetCursorPos(&p);
        return p.x == x && p.y == y;
      }, 1000, 5))
    ADD_FAILURE() << "the pointer was moved to " << x << "," << y << ", but the system still reports it at " << p.x
                  << "," << p.y << " after 1 s";
}

bool MovePointerSteadily(int x, int y) {
  const auto there = [&] {
    POINT p{};
    ::GetCursorPos(&p);
    return p.x == x && p.y == y;
  };
  const ULONGLONG end = ::GetTickCount64() + 3000;
  MovePointer(x, y);
  do {
    if (!there()) MovePointer(x, y);  // an older place came in after the move
    bool steady = there();
    for (int look = 0; look < 4 && steady; ++look) {
      Pump(75);
      steady = there();
    }
    if (steady) return true;
  } while (::GetTickCount64() < end);
  return false;
}

void ClickSteadily(int x, int y, bool right) {
  if (!MovePointerSteadily(x, y)) {
    POINT p{};
    ::GetCursorPos(&p);
    ADD_FAILURE() << "the pointer did not settle at " << x << "," << y << " for a click (the system reports it at "
                  << p.x << "," << p.y << ")";
  }
  Click(x, y, right);
}

void Click(int x, int y, bool right) {
  MovePointer(x, y);
  // The press and release carry the position themselves: sent right after a move, a bare press
  // can still land where the pointer was before.
  INPUT in[2] = {};
  for (INPUT& i : in) {
    i.type = INPUT_MOUSE;
    i.mi.dx = static_cast<LONG>((x * 65536LL + 32768) / ScreenSize(SM_CXSCREEN));
    i.mi.dy = static_cast<LONG>((y * 65536LL + 32768) / ScreenSize(SM_CYSCREEN));
  }
  in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | (right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
  in[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | (right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
  ::SendInput(1, &in[0], sizeof(INPUT));
  Pump(30);
  ::SendInput(1, &in[1], sizeof(INPUT));
  Pump(30);
}

namespace {
// The X key name of a virtual key, as xdotool takes it.
std::string KeySym(WORD vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(::tolower(vk)));
  switch (vk) {
    case VK_SHIFT: return "shift";
    case VK_CONTROL: return "ctrl";
    case VK_MENU: return "alt";
    case VK_BACK: return "BackSpace";
    case VK_TAB: return "Tab";
    case VK_RETURN: return "Return";
    case VK_ESCAPE: return "Escape";
    case VK_SPACE: return "space";
    case VK_UP: return "Up";
    case VK_DOWN: return "Down";
    case VK_LEFT: return "Left";
    case VK_RIGHT: return "Right";
    case VK_F4: return "F4";
    default: return "";
  }
}
}  // namespace

void PressKeys(const std::vector<WORD>& keys) {
  std::string chord;
  for (WORD k : keys) {
    const std::string sym = KeySym(k);
    if (sym.empty()) {
      ADD_FAILURE() << "no X key name for virtual key " << k;
      return;
    }
    chord += (chord.empty() ? "" : "+") + sym;
  }
  if (RunOnHost("xdotool key --clearmodifiers " + chord) != 0) ADD_FAILURE() << "xdotool key " << chord << " failed";
  Pump(30);
}

void TypeText(const std::wstring& text) {
  for (wchar_t c : text) PressKeys({static_cast<WORD>(::towupper(c))});
  Pump(100);
}

void SendInputKeys(const std::vector<WORD>& keys) {
  std::vector<INPUT> in;
  for (WORD k : keys) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = k;
    in.push_back(i);
  }
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
    INPUT i{};
    i.type = INPUT_KEYBOARD;
    i.ki.wVk = *it;
    i.ki.dwFlags = KEYEVENTF_KEYUP;
    in.push_back(i);
  }
  ::SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
  Pump(30);
}

void PressShiftBackSpace() { PressKeys({VK_SHIFT, VK_BACK}); }

bool TrayIconPoint(POINT* at) {
  // The shell draws its icons at the right end of the taskbar; with one icon, its centre.
  HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr);
  if (!tray) return false;
  RECT r;
  ::GetWindowRect(tray, &r);
  if (r.right <= r.left) return false;
  at->x = r.right - 10;
  at->y = (r.top + r.bottom) / 2;
  return true;
}

namespace {
// An icon's box round TrayIconPoint, and how far left of it the notification area's icons reach.
constexpr RECT kIconBox{-12, -8, 10, 9};
constexpr LONG kIconsReach = 58;

RECT AroundTrayIcon(LONG extraLeft) {
  POINT at{};
  if (!TrayIconPoint(&at)) {
    ADD_FAILURE() << "no taskbar in this desktop";
    return RECT{};
  }
  return RECT{at.x + kIconBox.left - extraLeft, at.y + kIconBox.top, at.x + kIconBox.right, at.y + kIconBox.bottom};
}
}  // namespace

RECT TrayIconRect() { return AroundTrayIcon(0); }
RECT TrayIconsRect() { return AroundTrayIcon(kIconsReach); }

int TrayIconPixels(const RECT& area) {
  POINT pointer{};
  ::GetCursorPos(&pointer);
  const Shot s = Shot::Take();
  int n = 0;
  for (LONG y = area.top; y < area.bottom; ++y)
    for (LONG x = area.left; x < area.right; ++x) n += x != pointer.x && y != pointer.y && s.At(x, y) == kLineBlue;
  return n;
}

HWND VisibleMenu() {
  for (HWND m = ::FindWindowExW(nullptr, nullptr, L"#32768", nullptr); m; m = ::FindWindowExW(nullptr, m, L"#32768", nullptr))
    if (::IsWindowVisible(m)) return m;
  return nullptr;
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

namespace {
// The first row of a menu window: its check-mark margin and its caption.
RECT FirstRowMargin(const RECT& menu) { return RECT{menu.left + 2, menu.top + 2, menu.left + 14, menu.top + 20}; }
RECT FirstRowCaption(const RECT& menu) { return RECT{menu.left + 16, menu.top + 2, menu.left + 60, menu.top + 20}; }
}  // namespace

HWND OpenTrayMenu() {
  POINT at;
  if (!TrayIconPoint(&at)) return nullptr;
  // A menu from an earlier click that came up only after its opener gave up would otherwise take
  // this click, or have a second menu opened inside it.
  if (VisibleMenu()) {
    PressKeys({VK_ESCAPE});
    if (!WaitUntil([] { return VisibleMenu() == nullptr; }, 2000))
      ADD_FAILURE() << "a pop-up menu left open from before did not close on Esc";
  }
  // Right after a start the icon can still be on its way into the notification area (the shell may
  // have refused the first add): wait until it shows there, away from the lines' row and column.
  const bool iconShown = WaitUntil([] { return TrayIconPixels(TrayIconRect()) > 5; }, 10000);
  if (!iconShown) ADD_FAILURE() << "no icon in the notification area at " << at.x << "," << at.y;
  // At once: resting on the icon brings up its tooltip, which can come up under the pointer and take
  // the click. (The menu opens where the system has the pointer; MovePointer makes sure the display
  // has it there too.)
  Click(at.x, at.y, true);
  // Menu windows can linger hidden; the one that counts is the visible one. A busy machine can take
  // a few seconds to bring it up.
  HWND menu = nullptr;
  WaitUntil([&] { return (menu = VisibleMenu()) != nullptr; }, 6000);
  if (!menu) {
    // Every caller needs the menu: a step that cannot happen fails the test here, whatever the
    // caller makes of the missing menu (an "Enable" read as unticked, say).
    ADD_FAILURE() << "no tray menu came up within 6 s of the right-click on the icon at " << at.x << "," << at.y;
    return nullptr;
  }
  // Keys reach a menu only once its thread is in menu mode and holds the foreground (keys go to the
  // foreground window's thread); the menu can be on the screen a moment before that, and keys sent
  // then go to the window that had the foreground.
  const DWORD menuThread = ::GetWindowThreadProcessId(menu, nullptr);
  const bool hasKeyboard = WaitUntil([&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return ::GetGUIThreadInfo(menuThread, &info) && (info.flags & GUI_INMENUMODE) &&
           ::GetWindowThreadProcessId(::GetForegroundWindow(), nullptr) == menuThread;
  }, 6000);
  if (!hasKeyboard) ADD_FAILURE() << "the tray menu is on the screen but its thread never got the keyboard";
  // Painted: callers read it from the screen.
  const bool drawn = WaitUntil([&] {
    RECT r{};
    return !::IsWindowVisible(menu) || (::GetWindowRect(menu, &r) && InkIn(Shot::Take(), FirstRowCaption(r)));
  }, 5000);
  if (!::IsWindowVisible(menu)) {
    ADD_FAILURE() << "the tray menu closed again as it came up";
    return nullptr;
  }
  if (!drawn) ADD_FAILURE() << "the tray menu is open but its first caption was never drawn";
  return menu;
}

void ChooseMenuItem(int index) {
  for (int i = 0; i <= index; ++i) PressKeys({VK_DOWN});
  PressKeys({VK_RETURN});
  if (!WaitUntil([] { return VisibleMenu() == nullptr; }, 2000))
    ADD_FAILURE() << "the tray menu did not close on Enter for item " << index;
}

bool FirstItemChecked(HWND menu) {
  bool checked = false;
  const bool drawn = WaitUntil([&] {
    RECT r{};
    ::GetWindowRect(menu, &r);
    const Shot shot = Shot::Take();
    if (!InkIn(shot, FirstRowCaption(r))) return false;
    checked = InkIn(shot, FirstRowMargin(r));  // the check mark sits in the left margin
    return true;
  }, 5000);
  if (!drawn) ADD_FAILURE() << "the menu's first caption was never drawn: its check mark cannot be read";
  return checked;
}

namespace {
BOOL CALLBACK CollectTooltip(HWND wnd, LPARAM lp) {
  if (::IsWindowVisible(wnd) && ClassOf(wnd) == L"tooltips_class32") {
    RECT r;
    ::GetWindowRect(wnd, &r);
    reinterpret_cast<std::vector<RECT>*>(lp)->push_back(r);
  }
  return TRUE;
}
}  // namespace

std::vector<RECT> VisibleTooltips() {
  std::vector<RECT> out;
  ::EnumWindows(CollectTooltip, reinterpret_cast<LPARAM>(&out));
  return out;
}

namespace {
// The X window Wine's X11 driver made for a top-level window (it records it on the window), in
// decimal as xdotool prints window ids; "0" when it has none.
std::string XWindowOf(HWND w) {
  return std::to_string(reinterpret_cast<ULONG_PTR>(::GetPropW(w, L"__wine_x11_whole_window")));
}

// The X window holding the keyboard focus, as xdotool names it; empty when it could not be asked.
std::string XFocusWindow() {
  const std::string base = HostTempBase();
  if (!StartOnHost("xdotool getwindowfocus >" + base + ".out", base) || WaitOnHost(base, 5000) != 0) return "";
  std::string w = ReadHostFile(base + ".out");
  while (!w.empty() && (w.back() == '\n' || w.back() == '\r')) w.pop_back();
  return w;
}
}  // namespace

bool XFocusWith(HWND window) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  if (!pid) return false;
  // The desktop window too: Wine's X server ignores a focus request stamped older than the last
  // focus change, and the focus then stays where it fell back to, the desktop window; the shell
  // hands keys from there to the foreground in order.
  std::vector<HWND> windows = WindowsOf(pid);
  windows.push_back(::GetDesktopWindow());
  const std::string focus = XFocusWindow();
  for (HWND w : windows)
    if (XWindowOf(w) == focus) return true;
  return false;
}

bool EnableTicked(int restX, int restY) {
  HWND menu = OpenTrayMenu();
  if (!menu) return false;
  const bool checked = FirstItemChecked(menu);
  const DWORD menuThread = ::GetWindowThreadProcessId(menu, nullptr);
  PressKeys({VK_ESCAPE});
  // Closed means out of menu mode too: until then the menu's thread still takes the keys.
  if (!WaitUntil([&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return !::IsWindowVisible(menu) && ::GetGUIThreadInfo(menuThread, &info) && !(info.flags & GUI_INMENUMODE);
      }, 2000))
    ADD_FAILURE() << "the tray menu did not close on Esc, or its thread stayed in menu mode, within 2 s";
  // ...and the keyboard handed on: the X keyboard focus gone from the menu's program to the
  // foreground's or to the desktop window (XFocusWith). Wine gives each key from the X server to the
  // process whose window holds that focus, and each process passes its keys on in its own time; a
  // chord pressed while the focus moves between two processes can have its Shift passed on after its
  // BackSpace, and a hotkey is then no hotkey.
  if (!WaitUntil([] { return XFocusWith(::GetForegroundWindow()); }, 5000))
    ADD_FAILURE() << "the tray menu closed, but the X keyboard focus stayed with another program than the "
                     "foreground's; "
                  << InputState();
  MovePointer(restX, restY);
  return checked;
}

std::string PressKeysWatchingXFocus(const std::string& keys, DWORD watchMs) {
  const std::string base = HostTempBase();
  // The record's clock: milliseconds since the shell started.
  const std::string now = "$(( ($(date +%s%N) - t0) / 1000000 ))";
  const std::string script =
      "t0=$(date +%s%N); out=" + base + ".out; : >$out; "
      "( p=; while [ " + now + " -lt " + std::to_string(watchMs + 50) + " ]; do w=$(xdotool getwindowfocus); "
      "if [ x$w != x$p ]; then echo " + now + " ms: X focus $w >>$out; p=$w; fi; done ) & "
      "sleep 0.05; echo " + now + " ms: pressing " + keys + " >>$out; xdotool key --clearmodifiers " + keys +
      "; echo " + now + " ms: pressed >>$out; wait";
  if (!StartOnHost(script, base)) return "";
  const int rc = WaitOnHost(base, watchMs + 10000);
  std::string record = ReadHostFile(base + ".out");
  if (rc != 0) ADD_FAILURE() << "xdotool key " << keys << " (watching the X focus) failed: " << rc << "; " << record;
  return record;
}

std::string InputState() {
  std::string out;
  const std::string base = HostTempBase();
  if (StartOnHost("{ w=$(xdotool getwindowfocus); echo X focus $w; xprop -id $w _NET_WM_PID WM_NAME; "
                  "xdotool getmouselocation; } >" + base + ".out 2>&1", base) && WaitOnHost(base, 5000) == 0)
    out = ReadHostFile(base + ".out");
  HWND fore = ::GetForegroundWindow();
  DWORD pid = 0;
  const DWORD thread = ::GetWindowThreadProcessId(fore, &pid);
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  ::GetGUIThreadInfo(thread, &info);
  char line[160];
  std::snprintf(line, sizeof line, "foreground %p (%s, process %lu, thread flags %#lx); held:", static_cast<void*>(fore),
                Narrow(ClassOf(fore)).c_str(), static_cast<unsigned long>(pid), static_cast<unsigned long>(info.flags));
  out += line;
  const std::pair<int, const char*> keys[] = {{VK_SHIFT, "Shift"}, {VK_CONTROL, "Ctrl"}, {VK_MENU, "Alt"},
                                              {VK_LWIN, "Win"}, {VK_BACK, "BackSpace"}};
  for (const auto& key : keys)
    if (::GetAsyncKeyState(key.first) & 0x8000) out += std::string(" ") + key.second;
  // The X windows of the desktop and the taskbar, to name the focus in a record of its changes.
  out += "; X windows: desktop " + XWindowOf(::GetDesktopWindow()) + ", taskbar " +
         XWindowOf(::FindWindowW(L"Shell_TrayWnd", nullptr)) + ", the foreground's " + XWindowOf(fore);
  return out;
}

bool HasKeyboard(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!window || ::GetForegroundWindow() != window) return false;
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info)) return false;
  return (info.hwndFocus == window || ::IsChild(window, info.hwndFocus)) && XFocusWith(window);
}

HWND WaitForWindow(DWORD pid, const std::wstring& caption, DWORD ms) {
  HWND found = nullptr;
  WaitUntil([&] {
    found = FindWindowOf(pid, [&](HWND w) { return ::IsWindowVisible(w) && TextOf(w) == caption; });
    return found != nullptr;
  }, ms);
  return found;
}

namespace {
BOOL CALLBACK FindStaticText(HWND wnd, LPARAM lp) {
  auto* out = reinterpret_cast<std::wstring*>(lp);
  if (ClassOf(wnd) == L"Static") {
    const std::wstring text = TextOf(wnd);
    if (text.size() > out->size()) *out = text;
  }
  return TRUE;
}
}  // namespace

std::wstring MessageBoxText(HWND box) {
  std::wstring text;
  ::EnumChildWindows(box, FindStaticText, reinterpret_cast<LPARAM>(&text));
  return text;
}

void ClickThroughX(POINT at, int button) {
  const POINT origin = RootOrigin();
  const std::string command = "xdotool mousemove " + std::to_string(at.x - origin.x) + " " +
                              std::to_string(at.y - origin.y) + " click " + std::to_string(button);
  if (RunOnHost(command) != 0) ADD_FAILURE() << command << " failed";
}

std::string XFocusName() {
  const std::string base = HostTempBase();
  if (!StartOnHost("{ xdotool getwindowfocus getwindowname; xdotool getwindowfocus; } >" + base + ".out 2>&1", base) ||
      WaitOnHost(base, 5000) != 0)
    return "(xdotool could not say)";
  std::string name = ReadHostFile(base + ".out");
  for (char& c : name)
    if (c == '\n' || c == '\r') c = ' ';
  return name;
}

bool XFocusOn(HWND window) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  if (!pid) return false;
  const std::string focus = XFocusWindow();
  for (HWND w : WindowsOf(pid))
    if (XWindowOf(w) == focus) return true;
  return false;
}

HWND OpenTrayMenuThroughX() {
  POINT at;
  if (!TrayIconPoint(&at)) {
    ADD_FAILURE() << "no notification area in this desktop";
    return nullptr;
  }
  if (!WaitUntil([] { return TrayIconPixels() > 5; }, 10000)) {
    ADD_FAILURE() << "no icon in the notification area at " << at.x << "," << at.y;
    return nullptr;
  }
  ClickThroughX(at, 3);
  HWND menu = nullptr;
  if (!WaitUntil([&] { return (menu = VisibleMenu()) != nullptr; }, 6000)) {
    ADD_FAILURE() << "no tray menu came up within 6 s of the right-click through the X server at " << at.x << ","
                  << at.y;
    return nullptr;
  }
  // Keys reach the menu once its thread is in menu mode with the foreground (see OpenTrayMenu).
  const DWORD menuThread = ::GetWindowThreadProcessId(menu, nullptr);
  if (!WaitUntil([&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return ::GetGUIThreadInfo(menuThread, &info) && (info.flags & GUI_INMENUMODE) &&
               ::GetWindowThreadProcessId(::GetForegroundWindow(), nullptr) == menuThread && XFocusWith(menu);
      }, 6000)) {
    ADD_FAILURE() << "the tray menu is on the screen but never got the keyboard; " << InputState();
    return nullptr;
  }
  return menu;
}

bool MakeTheTaskbarTheForeground() {
  const HWND taskbar = ::FindWindowW(L"Shell_TrayWnd", nullptr);
  if (!taskbar) {
    ADD_FAILURE() << "no taskbar in this desktop";
    return false;
  }
  ::SetForegroundWindow(taskbar);
  if (!WaitUntil([&] { return ::GetForegroundWindow() == taskbar; }, 2000)) {
    ADD_FAILURE() << "the taskbar did not become the foreground window";
    return false;
  }
  ::NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, taskbar, OBJID_WINDOW, CHILDID_SELF);
  return true;
}

}  // namespace e2e
