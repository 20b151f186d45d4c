// The Options dialog's keys: Tab round its controls, Enter's and Esc's commands as Windows sends
// them for a button in a panel, and Enter and Esc while the drop-down list is open.
#include <gtest/gtest.h>

#include "options_fixture.h"

TEST_F(OptionsDialog, TabGoesListComboOkCancelAndRoundAgain) {
  ShowDialog();
  HWND form = dialog_->Handle();
  const HWND order[] = {dialog_->lst1->Handle(), dialog_->cbb1->Handle(), dialog_->btn1->Handle(),
                        dialog_->btn2->Handle(), dialog_->lst1->Handle()};
  EXPECT_EQ(order[0], ::GetNextDlgTabItem(form, nullptr, FALSE));
  for (int i = 0; i + 1 < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(order[i + 1], ::GetNextDlgTabItem(form, order[i], FALSE));
    EXPECT_EQ(order[i], ::GetNextDlgTabItem(form, order[i + 1], TRUE));
  }
}

TEST_F(OptionsWithMainForm, TabWalksTheControlsInsideTheModalLoop) {
  std::vector<HWND> seen;
  std::vector<HWND> expected;
  const auto record = [&](TForm2*) { seen.push_back(::GetFocus()); };
  const auto tab = [&](TForm2*) {
    seen.push_back(::GetFocus());
    PostKeyToFocus(VK_TAB);
  };
  ModalScript script({
      [&](TForm2* d) {
        expected = {d->lst1->Handle(), d->cbb1->Handle(), d->btn1->Handle(), d->btn2->Handle(), d->lst1->Handle()};
        tab(d);
      },
      tab, tab, tab, record,
      [](TForm2*) { PostKeyToFocus(VK_ESCAPE); },
  });
  TForm2::Execute();
  EXPECT_EQ(expected, seen);
}

TEST_F(OptionsWithMainForm, WhileTheListIsDroppedDownEnterAndEscOnlyCloseIt) {
  Form1->edt1->SetText(L"2");
  bool droppedByEsc = false, closedByEsc = false, droppedByEnter = false, closedByEnter = false;
  bool openAfterEsc = false, openAfterEnter = false;
  int itemAfterEsc = -2, itemAfterEnter = -2;
  ModalScript script({
      [&](TForm2* d) {
        MoveFocus(d, d->cbb1);
        ::SendMessageW(d->cbb1->Handle(), CB_SHOWDROPDOWN, TRUE, 0);
        droppedByEsc = DroppedDown(d->cbb1);
        PostKeyToFocus(VK_ESCAPE);
      },
      [&](TForm2* d) {
        closedByEsc = !DroppedDown(d->cbb1);
        openAfterEsc = ::IsWindowVisible(d->Handle()) && d->ModalResult() == mrNone;
        itemAfterEsc = d->cbb1->ItemIndex();
        ::SendMessageW(d->cbb1->Handle(), CB_SHOWDROPDOWN, TRUE, 0);
        droppedByEnter = DroppedDown(d->cbb1);
        PostKeyToFocus(VK_DOWN);  // moves the highlight in the dropped list
        PostKeyToFocus(VK_DOWN);
        PostKeyToFocus(VK_RETURN);
      },
      [&](TForm2* d) {
        closedByEnter = !DroppedDown(d->cbb1);
        openAfterEnter = ::IsWindowVisible(d->Handle()) && d->ModalResult() == mrNone;
        itemAfterEnter = d->cbb1->ItemIndex();
        PostKeyToFocus(VK_RETURN);  // now the dialog's own Enter: OK
      },
  });
  TForm2::Execute();
  EXPECT_TRUE(droppedByEsc);
  EXPECT_TRUE(closedByEsc);
  EXPECT_TRUE(openAfterEsc);
  EXPECT_EQ(1, itemAfterEsc);
  EXPECT_TRUE(droppedByEnter);
  EXPECT_TRUE(closedByEnter);
  EXPECT_TRUE(openAfterEnter);
  EXPECT_EQ(3, itemAfterEnter);
  EXPECT_FALSE(script.ForcedClose());
  EXPECT_EQ(L"4", Form1->edt1->Text());
}

// Windows' dialog manager looks for the button of Enter's IDOK and Esc's IDCANCEL only among the
// dialog's own children; ours sit in panels, so it sends the command by id alone, with no window.
// The form hands it to the button with that id, unless that button is disabled. Wine's dialog
// manager finds the nested button itself, so the command is sent here as Windows sends it.
TEST_F(OptionsDialog, ACommandNamingAButtonByIdAloneClicksThatButtonUnlessItIsDisabled) {
  ShowDialog();
  const struct {
    const char* name;
    int id;
    bool enabled;
    TModalResult result;
  } kCases[] = {{"IDOK", IDOK, true, mrOk},
                {"IDCANCEL", IDCANCEL, true, mrCancel},
                {"IDOK with OK disabled", IDOK, false, mrNone},
                {"IDCANCEL with Cancel disabled", IDCANCEL, false, mrNone}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    HWND button = (c.id == IDOK ? dialog_->btn1 : dialog_->btn2)->Handle();
    ASSERT_EQ(c.id, ::GetDlgCtrlID(button));
    ASSERT_NE(dialog_->Handle(), ::GetParent(button)) << "the button is no longer nested: nothing is shown";
    ::EnableWindow(button, c.enabled);
    dialog_->SetModalResult(mrNone);
    ::SendMessageW(dialog_->Handle(), WM_COMMAND, MAKEWPARAM(c.id, BN_CLICKED), 0);
    EXPECT_EQ(c.result, dialog_->ModalResult());
    ::EnableWindow(button, TRUE);
  }
}
