// Faults of the component layer that the program's own use does not show: a parent that goes
// before its children, a timer left as it was made, a font changed under a form's controls, a
// hotkey handler that adds hotkeys, a paint that throws, memory running out inside an enumeration of
// the system's, a timer that fails on every tick; and who frees a released form, and when.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "gdi_budget.h"
#include "pump.h"
#include "started.h"

#include "frmOptions.h"
#include "kit/colorlistbox.h"
#include "kit/dpi.h"
#include "kit/extctrls.h"
#include "kit/application.h"
#include "kit/globalkeyhook.h"
#include "kit/menus.h"
#include "kit/modalloop.h"
#include "kit/overlay.h"
#include "kit/sysutils.h"
#include "kit/stdctrls.h"
#include "kit/timer.h"

TEST(Controls, AParentDestroyedBeforeItsChildrenLetsGoOfEachOfThem) {
  // Children owned elsewhere than by their parent outlive it; none may keep pointing at it.
  auto parent = std::make_unique<TPanel>(nullptr);
  std::unique_ptr<TLabel> children[] = {std::make_unique<TLabel>(nullptr), std::make_unique<TLabel>(nullptr),
                                        std::make_unique<TLabel>(nullptr), std::make_unique<TLabel>(nullptr)};
  for (auto& c : children) c->SetParent(parent.get());
  ASSERT_EQ(4u, parent->Controls().size());
  parent.reset();
  bool allLetGo = true;
  for (auto& c : children) {
    EXPECT_EQ(nullptr, c->Parent());
    allLetGo &= c->Parent() == nullptr;
  }
  // One still holding the dead parent would reach into it when destroyed.
  if (!allLetGo)
    for (auto& c : children) (void)c.release();
}

TEST(Timer, ANewTimerIsEnabledAndTicks) {
  TTimer timer(nullptr);
  int ticks = 0;
  timer.OnTimer = [&ticks](TObject*) { ++ticks; };
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(1000u, timer.Interval());
  const ULONGLONG end = ::GetTickCount64() + 3000;
  while (ticks == 0 && ::GetTickCount64() < end) Pump(20);
  EXPECT_GT(ticks, 0) << "enabled, yet no tick within three intervals";
}

namespace {
// A form that says when it is destroyed.
class WatchedForm : public TForm {
 public:
  WatchedForm(TComponent* owner, bool* gone) : TForm(owner), gone_(gone) {}
  ~WatchedForm() override { *gone_ = true; }

 private:
  bool* gone_;
};
}  // namespace

TEST(Forms, AReleasedFormGoesThroughItsOwnerOnceTheLoopComesBack) {
  TApplication app;
  Application->Initialize();
  TComponent owner(nullptr);
  // With a window, the form may still be in one of its own messages: it goes from the loop. One
  // with no owner is the application's until then.
  struct Case {
    const char* what;
    bool owned, withWindow;
  };
  const Case cases[] = {{"owned, with a window", true, true},
                        {"owned, never shown", true, false},
                        {"with no owner, with a window", false, true},
                        {"with no owner, never shown", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool gone = false;
    TComponent& holder = c.owned ? owner : static_cast<TComponent&>(app);
    const int before = holder.ComponentCount();
    if (c.owned) {
      auto* form = TComponent::Create<WatchedForm>(owner, &gone);
      if (c.withWindow) form->HandleNeeded();
      form->Release();
    } else {
      auto form = std::make_unique<WatchedForm>(nullptr, &gone);
      if (c.withWindow) form->HandleNeeded();
      TForm::Release(std::move(form));
    }
    EXPECT_EQ(!c.withWindow, gone) << "released " << (c.withWindow ? "at once" : "late");
    EXPECT_EQ(before + (c.withWindow ? 1 : 0), holder.ComponentCount());
    EXPECT_TRUE(PumpUntil([&] { return gone; }, 2000)) << "the loop came back, and the form stayed";
    EXPECT_EQ(before, holder.ComponentCount()) << "the holder still keeps it";
  }
}

TEST(Forms, ANewFontReachesTheControlsBeforeTheOldOneIsFreed) {
  TForm form(nullptr);
  auto* panel = TComponent::Create<TPanel>(form);
  panel->SetBounds(0, 0, 100, 50);
  panel->SetParent(&form);
  auto* label = TComponent::Create<TLabel>(form);
  label->SetCaption(L"In a panel");
  label->SetBounds(2, 2, 90, 20);
  label->SetParent(panel);
  auto* edit = TComponent::Create<TEdit>(form);
  edit->SetBounds(0, 60, 100, 24);
  edit->SetParent(&form);
  form.HandleNeeded();
  const auto fontOf = [](HWND w) { return reinterpret_cast<HFONT>(::SendMessageW(w, WM_GETFONT, 0, 0)); };
  ASSERT_EQ(form.FontHandle(), fontOf(label->Handle()));

  form.SetFont(L"Tahoma", -20);
  for (HWND w : {label->Handle(), edit->Handle()}) {
    const HFONT font = fontOf(w);
    EXPECT_EQ(form.FontHandle(), font);
    LOGFONTW lf{};
    EXPECT_EQ(static_cast<int>(sizeof lf), ::GetObjectW(font, sizeof lf, &lf)) << "a font that still exists";
    EXPECT_EQ(-20, lf.lfHeight);
  }
}

namespace {
// The hook with its window procedure open to the test, which hands it WM_HOTKEY as the system does.
class OpenKeyHook : public TCnGlobalKeyHook {
 public:
  using TCnGlobalKeyHook::TCnGlobalKeyHook;
  using TCnGlobalKeyHook::WndProc;
};
}  // namespace

TEST(GlobalKeyHook, AHandlerThatAddsHotKeysRunsOnceAndTheNewOnesWork) {
  OpenKeyHook hook(nullptr);
  int ran[5] = {};
  std::vector<TCnHotKeyItem*> items;
  const auto add = [&] {
    TCnHotKeyItem* item = hook.AddHotKey();
    item->ApplicationToFront = false;
    const size_t n = items.size();
    item->OnExecute = [&ran, n](TObject*) { ++ran[n]; };
    items.push_back(item);
  };
  for (int i = 0; i < 3; ++i) add();
  // The first one's handler adds two more: the list grows past what it held, and moves.
  items[0]->OnExecute = [&](TObject*) {
    ++ran[0];
    add();
    add();
  };
  hook.WndProc(WM_HOTKEY, TCnGlobalKeyHook::kFirstHotKeyId, 0);
  EXPECT_EQ(1, ran[0]);
  EXPECT_EQ(0, ran[1] + ran[2] + ran[3] + ran[4]);
  ASSERT_EQ(5u, items.size());
  hook.WndProc(WM_HOTKEY, TCnGlobalKeyHook::kFirstHotKeyId + 4, 0);
  EXPECT_EQ(1, ran[4]);
  EXPECT_EQ(1, ran[0]);
}

TEST(GlobalKeyHook, AHandlerThatHandsItsHotKeyToAnotherHandlerFinishesAsItself) {
  OpenKeyHook hook(nullptr);
  TCnHotKeyItem* item = hook.AddHotKey();
  item->ApplicationToFront = false;
  struct {
    int before = 0, after = 0;
  } ran;
  item->OnExecute = [&ran, item](TObject*) {
    item->OnExecute = [after = &ran.after](TObject*) { ++*after; };
    ++ran.before;  // still this handler, though the item has another one now
  };
  hook.WndProc(WM_HOTKEY, TCnGlobalKeyHook::kFirstHotKeyId, 0);
  EXPECT_EQ(1, ran.before);
  EXPECT_EQ(0, ran.after);
  hook.WndProc(WM_HOTKEY, TCnGlobalKeyHook::kFirstHotKeyId, 0);
  EXPECT_EQ(1, ran.before);
  EXPECT_EQ(1, ran.after);
}

namespace {
// A window whose painting fails half-way, after BeginPaint.
class FailingPainter : public Window {
 public:
  FailingPainter() {
    CreateParams p;
    p.style = WS_POPUP | WS_VISIBLE;
    p.x = 10;
    p.y = 10;
    p.width = p.height = 100;
    CreateWindowHandle(p);
  }
  int paints = 0;

 protected:
  LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override {
    if (msg != WM_PAINT) return Window::WndProc(msg, wparam, lparam);
    ++paints;
    const PaintScope paint(WindowHandle());
    throw std::runtime_error("painting failed");
  }
};
}  // namespace

TEST(Painting, APaintLeftByAnExceptionStillEnds) {
  FailingPainter window;
  HWND wnd = window.WindowHandle();
  constexpr int kPaints = 50;
  const auto paintAll = [&] {
    for (int i = 0; i < kPaints; ++i) {
      ::InvalidateRect(wnd, nullptr, FALSE);
      ::UpdateWindow(wnd);
    }
  };
  paintAll();  // whatever the first paints make once
  const size_t before = FreeGdiHandles();
  paintAll();
  EXPECT_EQ(2 * kPaints, window.paints);
  // A paint that never ended keeps its device context.
  EXPECT_EQ(before, FreeGdiHandles());
  RECT update{};
  EXPECT_FALSE(::GetUpdateRect(wnd, &update, FALSE)) << "each paint validated the window";
}

// ---------------------------------------------------------------------------------------------
// Memory running out inside the system's enumerations (EnumThreadWindows, EnumDisplayMonitors)

namespace {
// While one lives, every allocation of this program fails, as when memory runs out.
bool allocationsFail = false;
struct AllocationsFail {
  AllocationsFail() { allocationsFail = true; }
  ~AllocationsFail() { allocationsFail = false; }
};
}  // namespace

// The program's allocations, with the failure above. From the process heap: the compiler, which
// knows malloc and free, would take a free of what operator new gave for a mismatch.
void* operator new(std::size_t size) {
  if (!allocationsFail)
    if (void* p = ::HeapAlloc(::GetProcessHeap(), 0, size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  if (p) ::HeapFree(::GetProcessHeap(), 0, p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

TEST(OutOfMemory, TheWindowsAModalLoopDisablesCannotBeListedAndNoneIsDisabled) {
  TForm form(nullptr);
  form.SetBounds(20, 20, 120, 80);
  form.Show();
  ASSERT_TRUE(::IsWindowEnabled(form.Handle()));
  bool threw = false;
  try {
    const AllocationsFail fail;
    const ThreadWindowsDisabled modal;
  } catch (const std::bad_alloc&) {
    threw = true;
  }
  EXPECT_TRUE(threw);
  EXPECT_TRUE(::IsWindowEnabled(form.Handle()));
}

TEST(OutOfMemory, TheMonitorsCannotBeListed) {
  ASSERT_FALSE(ScreenOverlay::Monitors().empty());
  bool threw = false;
  try {
    const AllocationsFail fail;
    (void)ScreenOverlay::Monitors();
  } catch (const std::bad_alloc&) {
    threw = true;
  }
  EXPECT_TRUE(threw);
  EXPECT_FALSE(ScreenOverlay::Monitors().empty()) << "and can be, once there is memory again";
}

TEST(OutOfMemory, AFormHandedOverWithNoMemoryLeftGoesAtOnceAndNothingIsThrown) {
  // As a dialog's release runs from a destructor, where a throw would end the program.
  TApplication app;
  Application->Initialize();
  bool gone = false;
  auto form = std::make_unique<WatchedForm>(nullptr, &gone);
  form->HandleNeeded();
  bool threw = false;
  try {
    const AllocationsFail fail;
    TForm::Release(std::move(form));
  } catch (...) {
    threw = true;
  }
  EXPECT_FALSE(threw);
  EXPECT_TRUE(gone);
  EXPECT_EQ(0, app.ComponentCount());
}

// ---------------------------------------------------------------------------------------------
// Handlers that replace themselves while they run

namespace {
// Set when what a handler captured is destroyed; read by the handler once it has replaced itself,
// when nothing it captured may be touched any more.
bool captureGone = false;
bool ranToItsEnd = false;
struct Captured {
  ~Captured() { captureGone = true; }
};
}  // namespace

TEST(Events, AHandlerThatGivesItsEventAnotherHandlerRunsToItsEnd) {
  TMenuItem item(nullptr);
  TTimer timer(nullptr);
  timer.SetInterval(10);
  TForm form(nullptr);
  form.SetBounds(40, 40, 160, 100);
  OpenKeyHook hook(nullptr);
  TCnHotKeyItem* hotKey = hook.AddHotKey();
  hotKey->ApplicationToFront = false;
  struct Case {
    const char* event;
    TNotifyEvent* handler;
    std::function<void()> fire;
  };
  const Case cases[] = {
      {"a menu item's OnClick", &item.OnClick, [&] { item.Click(); }},
      {"a timer's OnTimer", &timer.OnTimer, [] { while (!captureGone) Pump(5); }},
      {"a form's OnCreate", &form.OnCreate, [&] { form.DoCreate(); }},
      {"a form's OnShow", &form.OnShow, [&] { form.Show(); }},
      {"a form's OnActivate", &form.OnActivate, [&] { ::SendMessageW(form.Handle(), WM_ACTIVATE, WA_ACTIVE, 0); }},
      {"a form's OnBoundsChanged", &form.OnBoundsChanged,
       [&] {
         ::SetWindowPos(form.Handle(), nullptr, 50, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
       }},
      {"a hotkey's OnExecute", &hotKey->OnExecute,
       [&] { hook.WndProc(WM_HOTKEY, TCnGlobalKeyHook::kFirstHotKeyId, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    captureGone = false;
    ranToItsEnd = false;
    auto captured = std::make_shared<Captured>();
    *c.handler = [captured, handler = c.handler](TObject*) {
      *handler = [](TObject*) {};
      ranToItsEnd = !captureGone;
    };
    captured.reset();  // the handler holds the only one
    c.fire();
    EXPECT_TRUE(ranToItsEnd) << "what the handler captured was destroyed while it ran";
    EXPECT_TRUE(captureGone) << "the handler it replaced lives on";
  }
}

TEST(Application, TheReferenceToAFormItBuiltIsResetWhenItGoes) {
  auto app = StartApplication();
  ASSERT_NE(nullptr, Form1);
  app.reset();
  EXPECT_EQ(nullptr, Form1);
}

// ---------------------------------------------------------------------------------------------
// The box an exception shows runs a message loop of its own, which goes on handling timers.

namespace {
// What a thread timer sees of the exception boxes from inside their loop; after a while it stops
// the failing timer and closes every box.
struct BoxWatch {
  TTimer* failing;
  int ticksWithABox = 0;
  int mostBoxes = 0;
  bool done = false;
};
BoxWatch* g_watch = nullptr;

BOOL CALLBACK CollectBox(HWND w, LPARAM boxes) {
  wchar_t cls[16] = {};
  ::GetClassNameW(w, cls, 16);
  if (::IsWindowVisible(w) && std::wstring(cls) == L"#32770") reinterpret_cast<std::vector<HWND>*>(boxes)->push_back(w);
  return TRUE;
}

std::vector<HWND> ShownBoxes() {
  std::vector<HWND> boxes;
  ::EnumThreadWindows(::GetCurrentThreadId(), CollectBox, reinterpret_cast<LPARAM>(&boxes));
  return boxes;
}

void CALLBACK WatchBoxes(HWND, UINT, UINT_PTR, DWORD) {
  BoxWatch* watch = g_watch;
  if (!watch) return;
  const std::vector<HWND> boxes = ShownBoxes();
  watch->mostBoxes = std::max(watch->mostBoxes, static_cast<int>(boxes.size()));
  if (!boxes.empty() && !watch->done && ++watch->ticksWithABox == 20) {
    watch->failing->SetEnabled(false);
    watch->done = true;
  }
  if (watch->done)
    for (HWND box : boxes) ::PostMessageW(box, WM_COMMAND, IDOK, 0);
}
}  // namespace

TEST(Application, ATimerThatFailsOnEveryTickShowsOneBoxNotOnePerTick) {
  TApplication app;
  Application->Initialize();
  Application->SetTitle(L"Trevelyx 1.0");
  TTimer failing(nullptr);
  failing.SetInterval(10);
  int ticks = 0;
  failing.OnTimer = [&ticks](TObject*) {
    ++ticks;
    throw Exception(L"The tick failed");
  };
  BoxWatch watch{&failing};
  g_watch = &watch;
  const UINT_PTR watcher = ::SetTimer(nullptr, 0, 30, WatchBoxes);
  const ULONGLONG end = ::GetTickCount64() + 10000;
  while (!(watch.done && ShownBoxes().empty()) && ::GetTickCount64() < end) Pump(10);
  ::KillTimer(nullptr, watcher);
  g_watch = nullptr;
  ASSERT_TRUE(watch.done) << "no box within 10 s";
  EXPECT_GT(ticks, 20) << "the failing timer went on while its box was up";
  EXPECT_EQ(1, watch.mostBoxes);
  EXPECT_TRUE(ShownBoxes().empty());
}

namespace {
// Whether the window and every window in it have been drawn: none has a part still to paint.
BOOL CALLBACK FindUnpainted(HWND wnd, LPARAM unpainted) {
  if (!::GetUpdateRect(wnd, nullptr, FALSE)) return TRUE;
  *reinterpret_cast<bool*>(unpainted) = true;
  return FALSE;
}
bool Painted(HWND wnd) {
  bool unpainted = ::GetUpdateRect(wnd, nullptr, FALSE) != FALSE;
  if (!unpainted) ::EnumChildWindows(wnd, FindUnpainted, reinterpret_cast<LPARAM>(&unpainted));
  return !unpainted;
}
}  // namespace

// Each button of the Options dialog draws from an image list of its own: dialogs opened and freed
// again and again leave no GDI object behind.
TEST(Handles, OptionsDialogsOpenedAndFreedLeaveNoGdiObjectBehind) {
  TApplication app;
  Application->Initialize();
  const auto openAndFree = [] {
    std::unique_ptr<TForm2> dialog = TForm::Make<TForm2>();
    dialog->Show();
    EXPECT_TRUE(PumpUntil([&] { return ::IsWindowVisible(dialog->Handle()) && Painted(dialog->Handle()); }, 2000))
        << "the dialog was never drawn";
  };
  // Whatever the first ones make once: Wine keeps a few objects over the first dialogs (3 over
  // five, not one more over the next ten).
  for (int i = 0; i < 5; ++i) openAndFree();
  const size_t before = FreeGdiHandles();
  constexpr int kDialogs = 10;
  for (int i = 0; i < kDialogs; ++i) openAndFree();
  const size_t after = FreeGdiHandles();
  // A leak of the buttons' image lists costs several objects a dialog.
  EXPECT_LT(before - std::min(before, after), static_cast<size_t>(kDialogs))
      << before - std::min(before, after) << " GDI objects fewer to be had after " << kDialogs << " dialogs";
}

namespace {
// A parent that measures owner-drawn rows its own way, as a system font of another size would: the
// list box asks its parent when it is made.
class MeasuringForm : public TForm {
 public:
  using TForm::TForm;

 protected:
  LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override {
    if (msg == WM_MEASUREITEM) {
      reinterpret_cast<MEASUREITEMSTRUCT*>(lparam)->itemHeight = 30;
      return TRUE;
    }
    return TForm::WndProc(msg, wparam, lparam);
  }
};
}  // namespace

TEST(ColorListBox, RowsAreSixteenPixelsHighWhateverTheListWouldMeasure) {
  TApplication app;
  Application->Initialize();
  std::unique_ptr<MeasuringForm> form = TForm::Make<MeasuringForm>();
  TColorListBox* list = TComponent::Create<TColorListBox>(*form);
  list->SetBounds(4, 4, 110, 100);
  list->SetParent(form.get());
  EXPECT_EQ(ScaleForDpi(16), ::SendMessageW(list->Handle(), LB_GETITEMHEIGHT, 0, 0));
}
