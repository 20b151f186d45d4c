// Alignment as a pure function: literal rectangles for given areas, alignments, sizes and margins,
// the Options dialog's among them at 96, 144 and 192 DPI. Then the real dialog: each change to it
// lays it out once and moves each window at most once.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frmOptions.h"
#include "kit/application.h"
#include "kit/layout.h"

namespace {

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

std::vector<std::string> Texts(const std::vector<RECT>& rects) {
  std::vector<std::string> out;
  for (const RECT& r : rects) out.push_back(Text(r));
  return out;
}

// An item with the items inside it, written as a tree; LayOut takes it as a walk down the tree.
struct Tree {
  LayoutItem item;
  std::vector<Tree> children;
};

void Flatten(const Tree& tree, std::vector<LayoutItem>& out) {
  const size_t at = out.size();
  out.push_back(tree.item);
  for (const Tree& child : tree.children) Flatten(child, out);
  out[at].descendants = static_cast<int>(out.size() - at - 1);
}

std::vector<LayoutItem> Flat(const std::vector<Tree>& trees) {
  std::vector<LayoutItem> out;
  for (const Tree& t : trees) Flatten(t, out);
  return out;
}

std::vector<RECT> BoundsOf(const std::vector<LayoutItem>& items) {
  std::vector<RECT> out;
  for (const LayoutItem& item : items) out.push_back(item.bounds);
  return out;
}

Tree Item(TAlign align, RECT bounds, std::vector<Tree> children = {}) {
  Tree t;
  t.item.align = align;
  t.item.bounds = bounds;
  t.children = std::move(children);
  return t;
}

Tree WithMargins(Tree t, int m) {
  t.item.margins = TMargins{m, m, m, m};
  return t;
}

Tree WithInsets(Tree t, RECT insets) {
  t.item.insets = insets;
  return t;
}

Tree Hidden(Tree t) {
  t.item.visible = false;
  return t;
}

// The Options dialog as its form description gives it at 96 DPI (frmOptions.cpp), each size scaled
// to `dpi` as the form scales it: left, top, width and height each rounded on its own.
std::vector<Tree> OptionsDescription(int dpi) {
  const auto s = [dpi](int v) { return ::MulDiv(v, dpi, 96); };
  const auto at = [&s](int l, int t, int w, int h) { return RECT{s(l), s(t), s(l) + s(w), s(t) + s(h)}; };
  const RECT bevel{1, 1, 1, 1};  // TPanel::kBevelWidth, not scaled
  const int margin = s(3);       // TMargins' default
  return {
      WithInsets(Item(TAlign::alTop, at(0, 0, 118, 120),
                      {Item(TAlign::alTop, at(0, 0, 116, 13)),
                       WithMargins(Item(TAlign::alBottom, at(4, 16, 110, 100)), margin)}),
                 bevel),
      WithInsets(Item(TAlign::alTop, at(0, 0, 118, 40),
                      {Item(TAlign::alTop, at(0, 0, 116, 13)),
                       WithMargins(Item(TAlign::alBottom, at(4, 15, 110, 21)), margin)}),
                 bevel),
      WithInsets(Item(TAlign::alClient, at(0, 0, 118, 52),
                      {WithInsets(Item(TAlign::alLeft, at(0, 0, 58, 50),
                                       {WithMargins(Item(TAlign::alClient, at(0, 0, 50, 42)), margin)}),
                                  bevel),
                       WithMargins(Item(TAlign::alClient, at(0, 0, 52, 44)), margin)}),
                 bevel),
  };
}

// The Options dialog's rectangles as the program gave them before alignment became this function
// (measured from its windows), each in its parent's client area, in the order of a walk down the
// tree: pnl1, lbl1, lst1, pnl2, lbl2, cbb1, pnl3, pnl4, btn1, btn2.
struct OptionsAtDpi {
  int dpi;
  SIZE client;
  std::vector<RECT> rects;
};
const OptionsAtDpi kOptions[] = {
    {96,
     {118, 212},
     {{0, 0, 118, 120}, {1, 1, 117, 14}, {4, 16, 114, 116}, {0, 120, 118, 160}, {1, 1, 117, 14}, {4, 15, 114, 36},
      {0, 160, 118, 212}, {1, 1, 59, 51}, {4, 4, 54, 46}, {62, 4, 114, 48}}},
    {144,
     {177, 318},
     {{0, 0, 177, 180}, {1, 1, 176, 21}, {6, 24, 171, 174}, {0, 180, 177, 240}, {1, 1, 176, 21}, {6, 22, 171, 54},
      {0, 240, 177, 318}, {1, 1, 88, 77}, {6, 6, 81, 70}, {93, 6, 171, 72}}},
    {192,
     {236, 424},
     {{0, 0, 236, 240}, {1, 1, 235, 27}, {7, 33, 229, 233}, {0, 240, 236, 320}, {1, 1, 235, 27}, {7, 31, 229, 73},
      {0, 320, 236, 424}, {1, 1, 117, 103}, {7, 7, 109, 95}, {123, 7, 229, 97}}},
};

}  // namespace

TEST(Layout, RectanglesForEachArrangement) {
  struct Case {
    std::string name;
    RECT area;
    std::vector<Tree> items;
    std::vector<RECT> want;
  };
  std::vector<Case> cases;
  for (const OptionsAtDpi& o : kOptions)
    cases.push_back({"the Options dialog at " + std::to_string(o.dpi) + " DPI", RECT{0, 0, o.client.cx, o.client.cy},
                     OptionsDescription(o.dpi), o.rects});
  const std::vector<Case> more = {
      {"top, bottom, left, right and client take their groups' turns, whatever the order given",
       {0, 0, 100, 80},
       {Item(TAlign::alClient, {0, 0, 5, 5}), Item(TAlign::alRight, {0, 0, 20, 5}),
        Item(TAlign::alBottom, {0, 0, 5, 10}), Item(TAlign::alLeft, {0, 0, 15, 5}), Item(TAlign::alTop, {0, 0, 5, 12}),
        Item(TAlign::alTop, {0, 0, 5, 8})},
       {{15, 20, 80, 70}, {80, 20, 100, 70}, {0, 70, 100, 80}, {0, 20, 15, 70}, {0, 0, 100, 12}, {0, 12, 100, 20}}},
      {"not aligned, or hidden: where it was, and no room taken",
       {0, 0, 100, 80},
       {Item(TAlign::alNone, {7, 9, 30, 20}), Hidden(Item(TAlign::alTop, {2, 3, 50, 40})),
        Item(TAlign::alTop, {0, 0, 10, 10})},
       {{7, 9, 30, 20}, {2, 3, 50, 40}, {0, 0, 100, 10}}},
      {"margins kept free around each; more margin than room leaves it empty",
       {10, 10, 60, 40},
       {WithMargins(Item(TAlign::alLeft, {0, 0, 10, 10}), 2), WithMargins(Item(TAlign::alClient, {0, 0, 1, 1}), 30)},
       {{12, 12, 22, 38}, {54, 40, 54, 40}}},
      {"children laid out in their parent's new size, inside its frame and bevel",
       {0, 0, 200, 100},
       {WithInsets(Item(TAlign::alClient, {0, 0, 10, 10},
                        {Item(TAlign::alBottom, {0, 0, 10, 6}), Item(TAlign::alClient, {0, 0, 10, 10})}),
                   RECT{1, 1, 5, 5})},
       {{0, 0, 200, 100}, {1, 89, 195, 95}, {1, 1, 195, 89}}},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<LayoutItem> items = Flat(c.items);
    LayOut(c.area, items);
    EXPECT_EQ(Texts(c.want), Texts(BoundsOf(items)));
  }
}

// ---------------------------------------------------------------------------------------------
// The real dialog: how often each change moves each window.

namespace {

// Every window this thread makes, where it is made, and each later change of its place or size
// (WM_WINDOWPOSCHANGED with another rectangle than the window had), seen through hooks on the
// thread. One at a time.
class PlacementLog {
 public:
  PlacementLog() {
    current_ = this;
    cbt_ = ::SetWindowsHookExW(WH_CBT, Cbt, nullptr, ::GetCurrentThreadId());
    calls_ = ::SetWindowsHookExW(WH_CALLWNDPROC, Call, nullptr, ::GetCurrentThreadId());
  }
  ~PlacementLog() {
    ::UnhookWindowsHookEx(calls_);
    ::UnhookWindowsHookEx(cbt_);
    current_ = nullptr;
  }
  PlacementLog(const PlacementLog&) = delete;
  PlacementLog& operator=(const PlacementLog&) = delete;
  bool Hooked() const { return cbt_ && calls_; }

  // Windows made before the log: their rectangles now, in their parents' client areas.
  void Watch(HWND w) {
    RECT r;
    ::GetWindowRect(w, &r);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(w), reinterpret_cast<POINT*>(&r), 2);
    windows_[w].now = r;
  }
  bool Made(HWND w) const { return windows_.count(w) && windows_.at(w).made; }
  RECT MadeAt(HWND w) const { return windows_.count(w) ? windows_.at(w).madeAt : RECT{}; }
  int Changes(HWND w) const { return windows_.count(w) ? windows_.at(w).changes : 0; }

 private:
  struct Window {
    bool made = false;
    RECT madeAt{};
    RECT now{};
    int changes = 0;
  };

  static LRESULT CALLBACK Cbt(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HCBT_CREATEWND && current_) {
      const CREATESTRUCTW* cs = reinterpret_cast<CBT_CREATEWNDW*>(lparam)->lpcs;
      Window& w = current_->windows_[reinterpret_cast<HWND>(wparam)];
      w.made = true;
      w.madeAt = w.now = RECT{cs->x, cs->y, cs->x + cs->cx, cs->y + cs->cy};
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
  }

  static LRESULT CALLBACK Call(int code, WPARAM wparam, LPARAM lparam) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && current_ && call->message == WM_WINDOWPOSCHANGED) {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(call->lParam);
      Window& w = current_->windows_[call->hwnd];
      RECT r = w.now;
      if (!(pos->flags & SWP_NOMOVE)) ::OffsetRect(&r, pos->x - r.left, pos->y - r.top);
      if (!(pos->flags & SWP_NOSIZE)) {
        r.right = r.left + pos->cx;
        r.bottom = r.top + pos->cy;
      }
      if (!::EqualRect(&r, &w.now)) ++w.changes;
      w.now = r;
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
  }

  static PlacementLog* current_;
  HHOOK cbt_ = nullptr, calls_ = nullptr;
  std::map<HWND, Window> windows_;
};
PlacementLog* PlacementLog::current_ = nullptr;

RECT RectInParent(HWND w) {
  RECT r;
  ::GetWindowRect(w, &r);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(w), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

const char* const kNames[] = {"pnl1", "lbl1", "lst1", "pnl2", "lbl2", "cbb1", "pnl3", "pnl4", "btn1", "btn2"};

class LayoutPasses : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = std::make_unique<TApplication>();
    Application->Initialize();
  }
  void TearDown() override {
    dialog_.reset();
    app_.reset();
  }
  // The dialog's controls in the order of kOptions' rectangles.
  std::vector<TWinControl*> Controls() const {
    TForm2& d = *dialog_;
    return {d.pnl1, d.lbl1, d.lst1, d.pnl2, d.lbl2, d.cbb1, d.pnl3, d.pnl4, d.btn1, d.btn2};
  }
  // Every control's window where the table puts it at `dpi`, with the client area.
  void ExpectLaidOutAt(const OptionsAtDpi& o) {
    RECT client;
    ::GetClientRect(dialog_->Handle(), &client);
    EXPECT_EQ(o.client.cx, client.right);
    EXPECT_EQ(o.client.cy, client.bottom);
    const std::vector<TWinControl*> controls = Controls();
    for (size_t i = 0; i < controls.size(); ++i)
      EXPECT_EQ(Text(o.rects[i]), Text(RectInParent(controls[i]->Handle()))) << kNames[i];
  }
  std::unique_ptr<TApplication> app_;
  std::unique_ptr<TForm2> dialog_;
};

}  // namespace

// Built without windows and laid out once, in the client area its window will have: each window is
// made where it stays, and none moves once made (before, the form's outer size was taken for its
// client area, and making the windows aligned everything again).
TEST_F(LayoutPasses, CreatingTheDialogMakesEachWindowWhereItStays) {
  for (const OptionsAtDpi& o : kOptions) {
    SCOPED_TRACE(testing::Message() << o.dpi << " DPI");
    dialog_ = TForm::Make<TForm2>();
    if (o.dpi != 96) dialog_->ChangeScale(o.dpi, 96);
    PlacementLog log;
    ASSERT_TRUE(log.Hooked());
    dialog_->HandleNeeded();
    ExpectLaidOutAt(o);
    const std::vector<TWinControl*> controls = Controls();
    for (size_t i = 0; i < controls.size(); ++i) {
      SCOPED_TRACE(kNames[i]);
      HWND w = controls[i]->Handle();
      ASSERT_TRUE(log.Made(w)) << "made before the log";
      // The combo box is made as high as its dropped-down list, and sizes its closed box itself.
      if (controls[i] == dialog_->cbb1) continue;
      EXPECT_EQ(Text(o.rects[i]), Text(log.MadeAt(w)));
      EXPECT_EQ(0, log.Changes(w)) << "moved after it was made";
    }
    dialog_.reset();
  }
}

// The dialog on the screen, scaled, then resized: one pass each, so each window moves once and
// ends where the table puts it. Not counted: the combo box, which the system sizes again after each
// move and each font (its closed box); where it ends is.
TEST_F(LayoutPasses, AScaleChangeAndAResizeMoveEachWindowAtMostOnce) {
  for (const OptionsAtDpi& o : kOptions) {
    if (o.dpi == 96) continue;
    SCOPED_TRACE(testing::Message() << o.dpi << " DPI");
    dialog_ = TForm::Make<TForm2>();
    HWND form = dialog_->Handle();
    const std::vector<TWinControl*> controls = Controls();
    {
      PlacementLog log;
      ASSERT_TRUE(log.Hooked());
      log.Watch(form);
      for (TWinControl* c : controls) log.Watch(c->Handle());
      dialog_->ChangeScale(o.dpi, 96);
      ExpectLaidOutAt(o);
      EXPECT_EQ(1, log.Changes(form)) << "the form";
      for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i] != dialog_->cbb1) {
          EXPECT_EQ(1, log.Changes(controls[i]->Handle())) << kNames[i];
        }
    }
    // Wider and taller by 40 pixels: the panels follow in one pass, the buttons' panel takes the height.
    PlacementLog log;
    for (TWinControl* c : controls) log.Watch(c->Handle());
    RECT r;
    ::GetWindowRect(form, &r);
    ::SetWindowPos(form, nullptr, 0, 0, r.right - r.left + 40, r.bottom - r.top + 40,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (size_t i = 0; i < controls.size(); ++i)
      if (controls[i] != dialog_->cbb1) {
        EXPECT_EQ(1, log.Changes(controls[i]->Handle())) << kNames[i];
      }
    EXPECT_EQ(o.client.cx + 40, RectInParent(dialog_->pnl2->Handle()).right);
    EXPECT_EQ(o.client.cy + 40, RectInParent(dialog_->pnl3->Handle()).bottom);
    EXPECT_EQ(o.rects[9].right + 40, RectInParent(dialog_->btn2->Handle()).right) << "btn2";
    dialog_.reset();
  }
}
