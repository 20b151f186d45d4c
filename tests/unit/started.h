// The program started in-process the way its entry point starts it: the application object with
// its settings, and Form1 built (its tray icon, hotkey, notice and tick included).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "frmMain.h"
#include "kit/application.h"

inline std::unique_ptr<TApplication> StartApplication() {
  auto app = std::make_unique<TApplication>();
  Application->Initialize();
  Application->ShowMainForm = false;
  Application->SetTitle(L"Trevelyx 1.0");
  Application->CreateForm<TForm1, Form1>();
  return app;
}

// A test with the program started and ended around it; Tick() runs the tracking tick at once. The
// application resets Form1 when it goes.
class StartedProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = StartApplication();
    ASSERT_NE(nullptr, Form1);
  }
  void TearDown() override { app_.reset(); }
  HWND Wnd() const { return Form1->Handle(); }
  void Tick() { Form1->tmr1Timer(Form1->tmr1); }

  std::unique_ptr<TApplication> app_;
};
