/*
 * Builds a small dialog in code and runs it modally to change the colour and thickness of Form1's
 * lines. The constructor lays out the controls with default values; Execute presets them from
 * Form1, waits for the user and writes the choices to Form1's colour and edt1's text.
 * LineThickness is not updated here: Options1Click, which calls Execute, has that text converted
 * afterwards. Form1 must exist before Execute runs.
 */
#include "frmOptions.h"

#include "frmMain.h"
#include "kit/sysutils.h"

TForm2::TForm2(TComponent* owner) : TForm(owner) {
  SetCaption(L"Options");
  SetBorderStyle(TBorderStyle::bsToolWindow);
  SetColor(clBtnFace);
  SetPosition(TPosition::poDesktopCenter);
  SetClientSize(118, 212);
  SetFont(L"Tahoma", -11);

  const auto panel = [this](TWinControl* parent, TAlign align, int width, int height) {
    TPanel* p = Create<TPanel>(*this);
    p->SetBounds(0, 0, width, height);
    p->SetAlign(align);
    p->SetParent(parent);
    return p;
  };
  const auto label = [this](TWinControl* parent, const wchar_t* caption) {
    TLabel* l = Create<TLabel>(*this);
    l->SetCaption(caption);
    l->SetBounds(0, 0, 116, 13);
    l->SetAlign(TAlign::alTop);
    l->SetParent(parent);
    return l;
  };

  // The three stacked panels are 120, 40 and 52 high, which adds up to the client height of 212.
  pnl1 = panel(this, TAlign::alTop, 118, 120);
  lbl1 = label(pnl1, L"Select color:");
  lst1 = Create<TColorListBox>(*this);
  lst1->SetBounds(4, 16, 110, 100);
  lst1->SetAlign(TAlign::alBottom);
  lst1->SetAlignWithMargins(true);
  lst1->SetParent(pnl1);

  pnl2 = panel(this, TAlign::alTop, 118, 40);
  lbl2 = label(pnl2, L"Select line thickness");
  cbb1 = Create<TComboBox>(*this);
  cbb1->SetBounds(4, 15, 110, 21);
  cbb1->SetAlign(TAlign::alBottom);
  cbb1->SetAlignWithMargins(true);
  // Index n - 1 holds thickness n. Execute relies on this in both directions, so the list must
  // stay gapless and start at 1.
  for (int n = 1; n <= 10; ++n) cbb1->AddItem(IntToStr(n));
  cbb1->SetItemIndex(0);
  cbb1->SetParent(pnl2);

  pnl3 = panel(this, TAlign::alClient, 118, 52);
  pnl4 = panel(pnl3, TAlign::alLeft, 58, 50);
  const auto button = [this](TWinControl* parent, TBitBtnKind kind, int width, int height) {
    TBitBtn* b = Create<TBitBtn>(*this);
    b->SetBounds(0, 0, width, height);
    b->SetAlign(TAlign::alClient);
    b->SetAlignWithMargins(true);
    b->SetKind(kind);
    b->SetParent(parent);
    return b;
  };
  btn1 = button(pnl4, TBitBtnKind::bkOK, 50, 42);
  btn2 = button(pnl3, TBitBtnKind::bkCancel, 52, 44);
}

void TForm2::FillCreateParams(CreateParams& p) {
  // The base class goes first, so that the topmost bit and the parent set here are applied over
  // what it filled in.
  TForm::FillCreateParams(p);
  p.exStyle |= WS_EX_TOPMOST;
  p.parent = ::GetDesktopWindow();
}

void TForm2::Execute() {
  std::unique_ptr<TForm2> owned = TForm::Make<TForm2>();
  TForm2* dialog = owned.get();
  // Released however the dialog ends; the release itself is deferred to the message loop.
  struct ReleaseOnExit {
    // A reference, so `owned` must be declared before `release`: locals are destroyed in reverse
    // order, and the form is handed over while its owner still exists.
    std::unique_ptr<TForm2>& form;
    ~ReleaseOnExit() { TForm::Release(std::move(form)); }
  } release{owned};

  dialog->lst1->SetSelected(Form1->Color());
  // Thickness 3 selects index 2, and index 2 is written back below as 3.
  dialog->cbb1->SetItemIndex(StrToInt(Form1->edt1->Text()) - 1);
  if (dialog->ShowModal() != mrCancel) {
    Form1->SetColor(dialog->lst1->Selected());
    Form1->edt1->SetText(IntToStr(dialog->cbb1->ItemIndex() + 1));
  }
  // Runs after a cancel too, but not when something above throws.
  Form1->Repaint();
}
