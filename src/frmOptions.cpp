// Stand-in until the dialog's controls exist.
#include "frmOptions.h"

TForm2::TForm2(TComponent* owner) : TForm(owner) {}

void TForm2::Execute() {}
