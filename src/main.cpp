#include <windows.h>

#include "frmMain.h"
#include "kit/application.h"
#include "kit/lastchance.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    TApplication application;
    Application->Initialize();
    Application->ShowMainForm = false;
    Application->SetTitle(L"Trevelyx 1.0");
    Application->CreateForm<TForm1, Form1>();
    Application->Run();
    return 0;
  } catch (const std::exception& e) {
    ShowLastChanceError(e);
    return 1;
  }
}
