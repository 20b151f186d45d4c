#include "frmMain.h"

#include "crosshair.h"
#include "frmOptions.h"
#include "kit/application.h"
#include "kit/dialogs.h"
#include "kit/dpi.h"
#include "kit/overlay.h"
#include "kit/sysutils.h"
#include "res/resource.h"

TForm1* Form1 = nullptr;
int LineThickness = 0;

const wchar_t kAboutText[] =
    L"Trevelyx - Enable / Disable screen crossing lines following your mouse cursor\n\r"
    L"Made by the Trevelyx Project, 2012\n\r"
    L"https://trevelyx.example/";

namespace {
constexpr TShortCut kToggleShortCut = 8200;  // Shift+BackSpace
constexpr UINT kTickMs = 25;
constexpr int kIconSize = 48;

bool SameShape(const CrosshairInput& a, const CrosshairInput& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.thickness == b.thickness;
}
}  // namespace

TForm1::TForm1(TComponent* owner) : TForm(owner) {
  SetCaption(L"Form1");
  SetColor(clBlue);
  SetPosition(TPosition::poDesktopCenter);
  SetClientSize(116, 98);
  SetFont(L"Tahoma", -11);
  // The overlay lies over whatever the user works in and must never take its keyboard: not when
  // shown, raised or clicked. Without this, Alt+F4 meant for that program would end Trevelyx.
  // It covers every monitor, in device pixels on each, whatever their scales.
  // Between two ticks, the lines also follow each move as it comes.
  auto overlay = std::make_unique<ScreenOverlay>();
  overlay->OnPointerMoved = [this] { FollowPointer(); };
  SetPlacement(std::move(overlay));
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnActivate = [this](TObject* s) { FormActivate(s); };
  OnBoundsChanged = [this](TObject* s) { FormBoundsChanged(s); };
  const UniqueIcon icon = LoadIconResource(IDI_MAINICON, kIconSize);

  edt1 = Create<TEdit>(*this);
  edt1->SetBounds(0, 0, 121, 21);
  edt1->SetVisible(false);
  edt1->SetText(L"1");
  edt1->SetParent(this);

  tmr1 = Create<TTimer>(*this);
  tmr1->SetEnabled(false);
  tmr1->SetInterval(kTickMs);
  tmr1->OnTimer = [this](TObject* s) { tmr1Timer(s); };

  pm1 = Create<TPopupMenu>(*this);
  const auto item = [this](const wchar_t* caption, TNotifyEvent onClick) {
    TMenuItem* m = Create<TMenuItem>(*this);
    m->SetCaption(caption);
    m->OnClick = std::move(onClick);
    pm1->Add(m);
    return m;
  };
  Active1 = item(L"Enable", [this](TObject* s) { Active1Click(s); });
  Active1->AutoCheck = true;
  Options1 = item(L"Options...", [this](TObject* s) { Options1Click(s); });
  N1 = item(L"-", nullptr);
  About1 = item(L"About...", [this](TObject* s) { About1Click(s); });
  N2 = item(L"-", nullptr);
  Exit1 = item(L"Exit", [this](TObject* s) { Exit1Click(s); });

  trycn1 = Create<TTrayIcon>(*this);
  trycn1->SetIcon(icon.get());
  trycn1->SetHint(L"Trevelyx - Right click for options");
  trycn1->PopupMenu = pm1;
  trycn1->SetVisible(true);

  cnglblkyhk1 = Create<TCnGlobalKeyHook>(*this);
  cnglblkyhk1->SetActive(true);
  ReadProperty(L"cnglblkyhk1", L"HotKeys", [this] {
    TCnHotKeyItem* hotKey = cnglblkyhk1->AddHotKey();
    hotKey->OnExecute = [this](TObject* s) { cnglblkyhk1HotKeys0Execute(s); };
    // Switching the lines needs no foreground; taking it would leave the user's program without
    // its keyboard until they click it again.
    hotKey->ApplicationToFront = false;
    ReadProperty(L"TCnHotKeyItem", L"HotKey", [hotKey] { hotKey->SetHotKey(kToggleShortCut); });
  });

  jvdsktplrt1 = Create<TJvDesktopAlert>(*this);
  jvdsktplrt1->HeaderText = L"Trevelyx 1.0";
  jvdsktplrt1->MessageText =
      L"Trevelyx is running minimized\r\n"
      L"Use Shift+BackSpace to enable /  disable\r\n"
      L"Right click on the cross icon for menu";
  jvdsktplrt1->SetImage(icon.get());
  jvdsktplrt1->StyleOptions.DisplayDuration = 3000;
}

void TForm1::FormCreate(TObject*) {
  LineThickness = StrToInt(edt1->Text());
  SetBorderStyle(TBorderStyle::bsNone);
  SetFormStyle(TFormStyle::fsStayOnTop);
  SetWindowState(TWindowState::wsMaximized);
  jvdsktplrt1->Execute();
  fActive = true;
  Active1->SetChecked(true);
  tmr1->SetEnabled(true);
}

void TForm1::FormShow(TObject*) { Application->HideWindow(); }

void TForm1::FormActivate(TObject*) { Application->HideWindow(); }

void TForm1::FormBoundsChanged(TObject*) {
  // Fitted over the monitors again (after a display change), the window still has the region made
  // for its old place and size: the lines are made again before it is drawn there.
  if (Visible()) LinesShaped(Always);
}

void TForm1::tmr1Timer(TObject*) {
  try {
    // Placed, then shaped, then shown: shown first, it would flash the region of its old place, and
    // the move would come back here to shape it again.
    if (!Visible()) ScreenOverlay::Fit(Handle());
    if (LinesShaped(Always)) Show();
  } catch (...) {
    Hide();  // shown or placed, as a failed shape: the next tick tries again
  }
}

bool TForm1::LinesShaped(ShapeWhen when) {
  try {
    if (ShapeLines(when)) return true;
  } catch (...) {
  }
  // Nothing is said: the lines go, and the next tick tries again.
  Hide();
  return false;
}

bool TForm1::ShapeLines(ShapeWhen when) {
  // The tick comes through the timer's window, which works at the system DPI; the pointer, the
  // window's size and the region are the overlay's own, in device pixels.
  const ScopedThreadDpi deviceUnits(Handle());
  const POINT p = ScreenToWindow(Mouse.CursorPos(), POINT{Left(), Top()});
  const CrosshairInput shape{p.x, p.y, Width(), Height(), LineThickness};
  if (when == IfMoved && shaped_ && SameShape(shape, lastShape_)) return true;
  UniqueRgn region = ComputeCrosshairRegion(shape);
  if (!region) return false;
  shaped_ = false;  // until the window has it
  SetWindowRegion(std::move(region));
  lastShape_ = shape;
  shaped_ = true;
  if (auto* overlay = dynamic_cast<ScreenOverlay*>(Placement())) overlay->Drawn();
  return true;
}

void TForm1::FollowPointer() { LinesShaped(IfMoved); }

void TForm1::SetActive(bool value) {
  fActive = value;
  tmr1->SetEnabled(value);
  // Switched on, the lines appear where the pointer is now: one tick at once shapes the window and
  // shows it. Shown with the region of the last tick, they would flash where they went off.
  if (value) tmr1Timer(tmr1);
  else SetVisible(false);
}

void TForm1::Active1Click(TObject*) { SetActive(Active1->Checked()); }

void TForm1::cnglblkyhk1HotKeys0Execute(TObject*) {
  if (fActive) {
    SetActive(false);
    Active1->SetChecked(false);
  } else {
    SetActive(true);
    Active1->SetChecked(true);
  }
}

void TForm1::Options1Click(TObject*) {
  const bool saved = fActive;
  SetActive(false);
  try {
    TForm2::Execute();
  } catch (...) {
    EndSuspension(saved);
    throw;
  }
  EndSuspension(saved);
}

void TForm1::EndSuspension(bool saved) {
  // The thickness first, as the lines come back drawn at once and must have the one just chosen.
  // Should the text not convert, the crosshair is still restored before the error goes on.
  try {
    LineThickness = StrToInt(edt1->Text());
  } catch (...) {
    Restore(saved);
    throw;
  }
  Restore(saved);
}

void TForm1::Restore(bool saved) {
  SetActive(saved);
  // The hotkey may have switched (and re-ticked "Enable") while the dialog was open; the menu must
  // show the state that is now back.
  Active1->SetChecked(saved);
}

void TForm1::About1Click(TObject*) {
  MessageDlgPos(kAboutText, TMsgDlgType::mtInformation, -1, -1);
}

void TForm1::Exit1Click(TObject*) { Close(); }
