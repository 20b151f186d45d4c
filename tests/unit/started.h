// The program started in-process the way its entry point starts it: the application object with
// its settings, and Form1 built (its tray icon, hotkey, notice and tick included).
#pragma once

#include <memory>

#include "frmMain.h"
#include "kit/application.h"

inline std::unique_ptr<TApplication> StartApplication() {
  auto app = std::make_unique<TApplication>();
  Application->Initialize();
  Application->ShowMainForm = false;
  Application->SetTitle(L"Trevelyx 1.0");
  Application->CreateForm(Form1);
  return app;
}
