#include "dialogs.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "application.h"
#include "dpi.h"
#include "modalloop.h"
#include "platformquirks.h"
#include "sysutils.h"
#include "workarea.h"

namespace {

using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Looked up at run time: without the manifest the old common controls have no task dialog.
TaskDialogIndirectFn TaskDialogEntry() {
  HMODULE comctl = ::GetModuleHandleW(L"comctl32.dll");
  if (!comctl) return nullptr;
  const FARPROC proc = ::GetProcAddress(comctl, "TaskDialogIndirect");
  return reinterpret_cast<TaskDialogIndirectFn>(reinterpret_cast<void (*)()>(proc));
}

constexpr wchar_t kOkCaption[] = L"OK";

HWND DialogParent() {
  if (Application && Application->Handle()) return Application->Handle();
  return ::GetActiveWindow();
}

struct Placement {
  int x, y;
};

HRESULT CALLBACK TaskDialogCallback(HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR data) {
  if (notification == TDN_CREATED) {
    LetEscapeCloseTaskDialog(dialog);
    // The box has no visible parent to be centred on: it goes to the primary monitor's work area,
    // where the notice and the Options dialog are too, and never straddles two monitors.
    const auto* place = reinterpret_cast<const Placement*>(data);
    const RECT work = PrimaryWorkArea();
    RECT r{};
    ::GetWindowRect(dialog, &r);
    const POINT at = PlaceInWorkArea(work, SIZE{r.right - r.left, r.bottom - r.top}, place->x, place->y);
    ::SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return S_OK;
}

bool ShowTaskDialog(const std::wstring& message, TMsgDlgType type, int x, int y, int* result) {
  const TaskDialogIndirectFn taskDialog = TaskDialogEntry();
  if (!taskDialog) return false;
  const std::wstring caption = MessageDlgCaption(type);
  Placement place{x, y};
  TASKDIALOGCONFIG cfg{};
  cfg.cbSize = sizeof cfg;
  cfg.hwndParent = DialogParent();
  cfg.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  cfg.pszWindowTitle = caption.c_str();
  cfg.pszContent = message.c_str();
  cfg.dwCommonButtons = TDCBF_OK_BUTTON;
  cfg.nDefaultButton = IDOK;
  cfg.pszMainIcon = TD_INFORMATION_ICON;
  cfg.pfCallback = TaskDialogCallback;
  cfg.lpCallbackData = reinterpret_cast<LONG_PTR>(&place);
  int pressed = 0;
  HRESULT shown;
  {
    // Modal to the whole application, as our own forms are; the task dialog by itself would only
    // disable its parent.
    const ThreadWindowsDisabled modal;
    shown = taskDialog(&cfg, &pressed, nullptr, nullptr);
  }
  if (FAILED(shown)) return false;
  *result = pressed;
  return true;
}

// A child control of a system class, with its text and style.
class TDialogControl : public TWinControl {
 public:
  TDialogControl(TComponent* owner, const wchar_t* className, DWORD style, std::wstring text, int id)
      : TWinControl(owner), className_(className), style_(style), text_(std::move(text)), id_(id) {}

  HICON Icon = nullptr;  // for a static of style SS_ICON; shared, not owned

  void CreateHandle() override {
    if (HandleAllocated()) return;
    TWinControl::CreateHandle();
    if (Icon) ::SendMessageW(WindowHandle(), STM_SETICON, reinterpret_cast<WPARAM>(Icon), 0);
  }

 protected:
  void FillCreateParams(CreateParams& p) override {
    TWinControl::FillCreateParams(p);
    p.className = className_;
    p.style |= style_;
    p.caption = text_;
    p.id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_));
  }

 private:
  const wchar_t* className_;
  DWORD style_;
  std::wstring text_;
  int id_;
};

// Modal results are the button ids. The dialog manager gives the focus to the first button, which
// is the default one (IDOK, its default id), and sends Enter to it.
class TMessageForm : public TForm {
 public:
  TMessageForm(TComponent* owner, int cancelId) : TForm(owner), cancelId_(cancelId) {}

 protected:
  LRESULT WndProc(UINT msg, WPARAM wparam, LPARAM lparam) override {
    if (msg == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
      // Esc names IDCANCEL, which only a box with a Cancel button has; without one it ends the box
      // as the system's own message box does, with `cancelId_`.
      const int id = LOWORD(wparam);
      SetModalResult(id == IDCANCEL && lparam == 0 ? cancelId_ : id);
      return 0;
    }
    return TForm::WndProc(msg, wparam, lparam);
  }

 private:
  int cancelId_;
};

HICON TypeIcon(TMsgDlgType) { return ::LoadIconW(nullptr, IDI_INFORMATION); }

}  // namespace

std::wstring MessageDlgCaption(TMsgDlgType) { return L"Information"; }

bool TaskDialogAvailable() { return TaskDialogEntry() != nullptr; }

std::unique_ptr<TForm> CreateMessageDialog(const std::wstring& message, TMsgDlgType type, TMsgDlgButtons) {
  // At 96 DPI; the system's message font and icon already follow the system DPI.
  const int margin = ScaleForDpi(11), iconSize = ScaleForDpi(32), iconGap = ScaleForDpi(12),
            buttonWidth = ScaleForDpi(75), buttonHeight = ScaleForDpi(25),
            textToButtons = ScaleForDpi(16), minTextWidth = ScaleForDpi(200);
  auto form = std::make_unique<TMessageForm>(nullptr, IDOK);
  form->SetBorderStyle(TBorderStyle::bsDialog);
  form->SetCaption(MessageDlgCaption(type));
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof ncm;
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0))
    form->SetFont(ncm.lfMessageFont.lfFaceName, ncm.lfMessageFont.lfHeight);

  const RECT work = PrimaryWorkArea();
  const HICON icon = TypeIcon(type);
  const int textLeft = icon ? margin + iconSize + iconGap : margin;
  constexpr UINT kTextFormat = DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
  RECT text{0, 0, std::max<LONG>(minTextWidth, (work.right - work.left) / 2), 0};
  {
    WindowDC screen(nullptr);
    SelectObjectScope font(screen.get(), form->FontHandle());
    ::DrawTextW(screen.get(), message.c_str(), static_cast<int>(message.size()), &text, DT_CALCRECT | kTextFormat);
  }
  const int textWidth = text.right - text.left, textHeight = text.bottom - text.top;

  const int buttonsWidth = buttonWidth;
  const int clientWidth = std::max(textLeft + textWidth + margin, buttonsWidth + 2 * margin);
  const int bodyHeight = std::max(icon ? iconSize : 0, textHeight);
  const int buttonsTop = margin + bodyHeight + textToButtons;
  const int clientHeight = buttonsTop + buttonHeight + margin;

  if (icon) {
    auto* image = TComponent::Create<TDialogControl>(*form, L"STATIC", SS_ICON, L"", -1);
    image->Icon = icon;
    image->SetBounds(margin, margin, iconSize, iconSize);
    image->SetParent(form.get());
  }
  auto* label = TComponent::Create<TDialogControl>(*form, L"STATIC", SS_LEFT | SS_NOPREFIX, message, -1);
  label->SetBounds(textLeft, margin, textWidth, textHeight);
  label->SetParent(form.get());
  auto* ok = TComponent::Create<TDialogControl>(*form, L"BUTTON", WS_TABSTOP | BS_DEFPUSHBUTTON, kOkCaption, IDOK);
  ok->SetBounds((clientWidth - buttonsWidth) / 2, buttonsTop, buttonWidth, buttonHeight);
  ok->SetParent(form.get());

  form->SetClientSize(clientWidth, clientHeight);
  const POINT at = PlaceInWorkArea(work, SIZE{form->Width(), form->Height()}, -1, -1);
  form->SetBounds(at.x, at.y, form->Width(), form->Height());
  return form;
}

int MessageDlgPosHelp(const std::wstring& message, TMsgDlgType type, TMsgDlgButtons buttons, int, int x, int y,
                      const std::wstring&) {
  int result = 0;
  if (ShowTaskDialog(message, type, x, y, &result)) return result;
  std::unique_ptr<TForm> form = CreateMessageDialog(message, type, buttons);
  if (x >= 0 || y >= 0) {
    const RECT work = PrimaryWorkArea();
    const POINT at = PlaceInWorkArea(work, SIZE{form->Width(), form->Height()}, x, y);
    form->SetBounds(at.x, at.y, form->Width(), form->Height());
  }
  return form->ShowModal();
}
