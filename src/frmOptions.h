// The Options dialog: line colour and thickness.
#pragma once

#include "kit/buttons.h"
#include "kit/colorlistbox.h"
#include "kit/extctrls.h"
#include "kit/forms.h"
#include "kit/stdctrls.h"

class TForm2 : public TForm {
 public:
  explicit TForm2(TComponent* owner);

  TPanel* pnl1;
  TLabel* lbl1;
  TColorListBox* lst1;
  TPanel* pnl2;
  TLabel* lbl2;
  TComboBox* cbb1;
  TPanel* pnl3;
  TPanel* pnl4;
  TBitBtn* btn1;
  TBitBtn* btn2;

  // Opens the dialog modally, presets it from Form1 and writes the choice back unless cancelled.
  static void Execute();

 protected:
  // A topmost window of the desktop rather than of the application window.
  void FillCreateParams(CreateParams& params) override;
};
