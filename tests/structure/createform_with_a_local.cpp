// Must not compile: CreateForm writes its reference again when the application goes, so it takes
// only a variable that outlives the application (one of static storage), never a local. The test
// `createform_refuses_a_local` builds this file and expects the compiler's refusal.
#include "frmMain.h"
#include "kit/application.h"

void BuildAFormIntoALocal(TApplication& application) {
  TForm1* local = nullptr;
  application.CreateForm<TForm1, local>();
}
