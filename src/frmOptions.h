// The Options dialog: line colour and thickness.
#pragma once

#include "kit/forms.h"

class TForm2 : public TForm {
 public:
  explicit TForm2(TComponent* owner);

  // Opens the dialog modally, presets it from Form1 and writes the choice back on OK.
  static void Execute();
};
