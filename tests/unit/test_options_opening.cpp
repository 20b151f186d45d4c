// The Options dialog opened by the program: what closing it each way applies, the crosshair
// suspended while it is open and restored after, its lifetime, and the foreground it takes.
#include <gtest/gtest.h>

#include "foreground.h"
#include "options_fixture.h"

// Ways of closing the dialog after choosing "clRed" and "4", and whether they apply the choice.
struct CloseCase {
  const char* name;
  std::function<void(TForm2*)> close;
  bool applies;
};

TEST_F(OptionsWithMainForm, OkWritesTheChoiceBackAndEveryOtherWayLeavesItAlone) {
  const CloseCase cases[] = {
      {"OK button", [](TForm2* d) { ::SendMessageW(d->btn1->Handle(), BM_CLICK, 0, 0); }, true},
      {"Enter in the list", [](TForm2* d) { PostKey(d->lst1->Handle(), VK_RETURN); }, true},
      {"Enter in the closed drop-down", [](TForm2* d) { MoveFocus(d, d->cbb1); PostKeyToFocus(VK_RETURN); }, true},
      {"Enter on OK", [](TForm2* d) { MoveFocus(d, d->btn1); PostKeyToFocus(VK_RETURN); }, true},
      {"Space on OK", [](TForm2* d) { MoveFocus(d, d->btn1); PostKeyToFocus(VK_SPACE); }, true},
      {"Cancel button", [](TForm2* d) { ::SendMessageW(d->btn2->Handle(), BM_CLICK, 0, 0); }, false},
      {"Enter on Cancel", [](TForm2* d) { MoveFocus(d, d->btn2); PostKeyToFocus(VK_RETURN); }, false},
      {"Esc", [](TForm2*) { PostKeyToFocus(VK_ESCAPE); }, false},
      {"Esc on OK", [](TForm2* d) { MoveFocus(d, d->btn1); PostKeyToFocus(VK_ESCAPE); }, false},
      {"close box", [](TForm2* d) { ::PostMessageW(d->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }, false},
      {"Alt+F4 in the list", [](TForm2*) { PostAltF4(::GetFocus()); }, false},
      {"Alt+F4 in the drop-down", [](TForm2* d) { MoveFocus(d, d->cbb1); PostAltF4(::GetFocus()); }, false},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    Form1->SetColor(clBlue);
    Form1->edt1->SetText(L"1");
    TColor seenColour = 0;
    int seenThickness = -2;
    ModalScript script({
        [&](TForm2* d) {
          seenColour = d->lst1->Selected();
          seenThickness = d->cbb1->ItemIndex();
          d->lst1->SetSelected(clRed);
          d->cbb1->SetItemIndex(3);
        },
        [&](TForm2* d) { c.close(d); },
    });
    TForm2::Execute();
    EXPECT_TRUE(script.Completed());
    EXPECT_FALSE(script.ForcedClose()) << "the dialog did not close";
    EXPECT_EQ(clBlue, seenColour);
    EXPECT_EQ(0, seenThickness);
    EXPECT_EQ(c.applies ? clRed : clBlue, Form1->Color());
    EXPECT_EQ(c.applies ? L"4" : L"1", Form1->edt1->Text());
    ASSERT_TRUE(OptionsWindowsFreed()) << "the dialog did not free itself before the next way";
  }
}

TEST_F(OptionsWithMainForm, OpensWithTheCurrentChoicesAndTheFocusInTheList) {
  struct Case {
    TColor colour;
    const wchar_t* thickness;
    int row, item;
  };
  for (const Case& c : {Case{clBlue, L"1", 12, 0}, Case{0xFF00000F, L"7", 24, 6}, Case{0x00FFFFFF, L"10", 15, 9},
                        Case{0x00123456, L"2", -1, 1}}) {
    SCOPED_TRACE(c.row);
    Form1->SetColor(c.colour);
    Form1->edt1->SetText(c.thickness);
    bool looked = false;
    ModalScript script({[&](TForm2* d) {
      looked = true;
      EXPECT_EQ(c.row, static_cast<int>(::SendMessageW(d->lst1->Handle(), LB_GETCURSEL, 0, 0)));
      EXPECT_EQ(c.item, static_cast<int>(::SendMessageW(d->cbb1->Handle(), CB_GETCURSEL, 0, 0)));
      EXPECT_EQ(d->lst1->Handle(), ::GetFocus());
      EXPECT_TRUE(::GetWindowLongPtrW(d->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
      PostKeyToFocus(VK_ESCAPE);
    }});
    TForm2::Execute();
    EXPECT_TRUE(looked);
    EXPECT_FALSE(script.ForcedClose());
    EXPECT_EQ(c.colour, Form1->Color());
    EXPECT_EQ(c.thickness, Form1->edt1->Text());
  }
}

TEST_F(OptionsWithMainForm, OkWithNoColourSelectedWritesTheNoneValue) {
  // A colour the list does not hold leaves the list without a selection; OK then writes what an
  // empty selection reads.
  Form1->SetColor(0x00123456);
  ModalScript script({[](TForm2* d) { ::SendMessageW(d->btn1->Handle(), BM_CLICK, 0, 0); }});
  TForm2::Execute();
  EXPECT_EQ(0xFF000000u, Form1->Color());
  EXPECT_EQ(L"1", Form1->edt1->Text());
}

TEST_F(OptionsWithMainForm, TheDialogIsReleasedOnlyOnceTheLoopComesBack) {
  ModalScript script({[](TForm2* d) { ::SendMessageW(d->btn2->Handle(), BM_CLICK, 0, 0); }});
  TForm2::Execute();
  HWND left = OptionsWindow();
  ASSERT_NE(nullptr, left) << "released at once rather than deferred";
  EXPECT_FALSE(::IsWindowVisible(left));
  EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(left); }, 2000)) << "the loop came back, and the dialog stayed";
}

TEST_F(OptionsWithMainForm, NothingOfAnOpeningCarriesOverToTheNext) {
  ModalScript first({[](TForm2* d) {
    d->lst1->SetSelected(0x0000FF00);
    d->cbb1->SetItemIndex(5);
    PostKeyToFocus(VK_ESCAPE);
  }});
  TForm2::Execute();
  ASSERT_TRUE(OptionsWindowsFreed()) << "the first dialog did not free itself";
  int row = -2, item = -2;
  ModalScript second({[&](TForm2* d) {
    row = d->lst1->ItemIndex();
    item = d->cbb1->ItemIndex();
    PostKeyToFocus(VK_ESCAPE);
  }});
  TForm2::Execute();
  EXPECT_EQ(12, row);
  EXPECT_EQ(0, item);
  EXPECT_EQ(clBlue, Form1->Color());
}

// "Options..." as the menu runs it: the crosshair suspended while the dialog is open (off, its tick
// stopped, "Enable" left as it was), then the state from before it back, with the thickness the
// text now holds, whatever happened meanwhile.
TEST_F(OptionsWithMainForm, OptionsSuspendsTheCrosshairAndRestoresTheStateFromBefore) {
  struct Case {
    const char* name;
    bool on;                    // the crosshair before
    const wchar_t* text;        // the thickness text before; the copy the tick draws with is 1
    ModalScript::Step inside;   // what the user does once the suspension has been checked
    TColor colour;              // afterwards
    const wchar_t* textAfter;
    int thicknessAfter;
  };
  const Case cases[] = {
      {"red and 4 with OK, while on", true, L"1",
       [](TForm2* d) {
         d->lst1->SetSelected(clRed);
         d->cbb1->SetItemIndex(3);
         // Applied only when the dialog closes.
         EXPECT_EQ(clBlue, Form1->Color());
         EXPECT_EQ(L"1", Form1->edt1->Text());
         ::SendMessageW(d->btn1->Handle(), BM_CLICK, 0, 0);
       },
       clRed, L"4", 4},
      {"10 with OK, while off", false, L"1",
       [](TForm2* d) {
         d->cbb1->SetItemIndex(9);
         ::SendMessageW(d->btn1->Handle(), BM_CLICK, 0, 0);
       },
       clBlue, L"10", 10},
      // The copy may lag the text; closing Options catches it up whatever the user chose.
      {"8 and Esc, with the copy behind the text", true, L"3",
       [](TForm2* d) {
         EXPECT_EQ(2, d->cbb1->ItemIndex());
         d->cbb1->SetItemIndex(7);
         PostKeyToFocus(VK_ESCAPE);
       },
       clBlue, L"3", 3},
      // The hotkey switches the lines on while the dialog is open; closing it puts back what was.
      {"the hotkey, then Esc, while off", false, L"1",
       [](TForm2* d) {
         Form1->cnglblkyhk1HotKeys0Execute(Form1->cnglblkyhk1);
         EXPECT_TRUE(Form1->tmr1->Enabled());
         EXPECT_TRUE(Form1->Active1->Checked());
         // The overlay may have taken the activation; the user comes back to the dialog.
         PostKey(d->lst1->Handle(), VK_ESCAPE);
       },
       clBlue, L"1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (Form1->tmr1->Enabled() != c.on) Form1->cnglblkyhk1HotKeys0Execute(Form1->cnglblkyhk1);
    ASSERT_EQ(c.on, Form1->tmr1->Enabled());
    ASSERT_EQ(c.on, ::IsWindowVisible(Form1->Handle()) != FALSE);
    Form1->SetColor(clBlue);
    Form1->edt1->SetText(c.text);
    LineThickness = 1;
    bool suspended = false;
    ModalScript script({
        [&](TForm2* d) {
          suspended = !Form1->tmr1->Enabled() && !Form1->Visible() &&
                      !::IsWindowVisible(Form1->Handle()) && Form1->Active1->Checked() == c.on;
          EXPECT_EQ(1, LineThickness) << "applied before the dialog closed";
          c.inside(d);
        },
    });
    Form1->Options1Click(Form1->Options1);
    EXPECT_TRUE(script.Completed());
    EXPECT_TRUE(suspended) << "the crosshair was not suspended while the dialog was open";
    EXPECT_EQ(c.on, Form1->tmr1->Enabled());
    EXPECT_EQ(c.on, ::IsWindowVisible(Form1->Handle()) != FALSE);
    // The check mark agrees with the state that came back, not with what a hotkey left.
    EXPECT_EQ(c.on, Form1->Active1->Checked());
    EXPECT_EQ(c.colour, Form1->Color());
    EXPECT_EQ(c.textAfter, Form1->edt1->Text());
    EXPECT_EQ(c.thicknessAfter, LineThickness);
    ASSERT_TRUE(OptionsWindowsFreed()) << "the dialog did not free itself before the next row";
  }
}

TEST_F(OptionsWithMainForm, AFailingOpeningStillRestoresTheCrosshairAndReleasesTheDialog) {
  // Thickness text that is not a number: presetting the drop-down fails before the dialog shows,
  // and so does the refresh of the copy afterwards; the error goes on to the caller.
  Form1->edt1->SetText(L"abc");
  Form1->SetColor(clRed);
  ASSERT_TRUE(Form1->tmr1->Enabled());
  bool opened = false;
  ModalScript script({[&](TForm2* d) {
    opened = true;
    PostKeyToFocus(VK_ESCAPE);
    (void)d;
  }});
  std::wstring message;
  try {
    Form1->Options1Click(Form1->Options1);
    ADD_FAILURE() << "no exception";
  } catch (const EConvertError& e) {
    message = e.Message();
  }
  EXPECT_EQ(L"'abc' is not a valid integer value", message);
  // The script has looked again since: a dialog left on the screen would have been found.
  const int looks = script.Looks();
  ASSERT_TRUE(PumpUntil([&] { return script.Looks() > looks; }, 2000)) << "the script's timer stopped";
  EXPECT_FALSE(opened) << "a dialog came up";
  EXPECT_TRUE(Form1->tmr1->Enabled());
  EXPECT_TRUE(Form1->Active1->Checked());
  EXPECT_TRUE(::IsWindowVisible(Form1->Handle()));
  EXPECT_EQ(1, LineThickness);
  EXPECT_EQ(clRed, Form1->Color());
  EXPECT_EQ(L"abc", Form1->edt1->Text());
  EXPECT_TRUE(OptionsWindowsFreed()) << "the dialog was not released";
}

TEST_F(OptionsWithMainForm, TheEndOfTheApplicationCancelsTheDialog) {
  ModalScript script({[](TForm2* d) {
    d->lst1->SetSelected(clRed);
    ::PostQuitMessage(7);
  }});
  TForm2::Execute();
  EXPECT_FALSE(script.ForcedClose());
  EXPECT_EQ(clBlue, Form1->Color());
  // The end is passed on to the outer loop.
  MSG msg;
  ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(7u, msg.wParam);
}

// Opened while another program has the foreground (the taskbar, as on Windows after a click in the
// notification area), the dialog takes the foreground: the keyboard is the dialog's at once.
TEST_F(OptionsWithMainForm, OpenedWhileAnotherProgramHasTheForegroundItTakesIt) {
  const HWND taskbar = ::FindWindowW(L"Shell_TrayWnd", nullptr);
  ASSERT_NE(nullptr, taskbar) << "no taskbar in this desktop";
  ASSERT_TRUE(MakeForeground(taskbar)) << "the taskbar did not become the foreground window";
  HWND dialog = nullptr, foreground = nullptr;
  ModalScript script({[&](TForm2* d) {
    dialog = d->Handle();
    foreground = ::GetForegroundWindow();
    PostKeyToFocus(VK_ESCAPE);
  }});
  TForm2::Execute();
  ASSERT_NE(nullptr, dialog) << "the dialog never came up";
  EXPECT_EQ(dialog, foreground) << "the dialog came up without the foreground"
                                << (foreground == taskbar ? ", which the taskbar kept" : "");
}
