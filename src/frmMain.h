// The main form: the full-screen crosshair overlay, and the owner of the tray icon, its menu,
// the hotkey and the start-up notice.
#pragma once

#include "crosshair.h"
#include "kit/desktopalert.h"
#include "kit/forms.h"
#include "kit/globalkeyhook.h"
#include "kit/menus.h"
#include "kit/stdctrls.h"
#include "kit/timer.h"
#include "kit/trayicon.h"

class TForm1 : public TForm {
 public:
  explicit TForm1(TComponent* owner);

  TEdit* edt1;  // the thickness, as decimal text ("1" to "10"); never visible
  TTimer* tmr1;
  TPopupMenu* pm1;
  TMenuItem* Active1;
  TMenuItem* Options1;
  TMenuItem* N1;
  TMenuItem* About1;
  TMenuItem* N2;
  TMenuItem* Exit1;
  TTrayIcon* trycn1;
  TCnGlobalKeyHook* cnglblkyhk1;
  TJvDesktopAlert* jvdsktplrt1;

  void FormCreate(TObject* sender);
  void FormShow(TObject* sender);
  void FormActivate(TObject* sender);
  void FormBoundsChanged(TObject* sender);
  void tmr1Timer(TObject* sender);
  void Active1Click(TObject* sender);
  void Options1Click(TObject* sender);
  void About1Click(TObject* sender);
  void Exit1Click(TObject* sender);
  void cnglblkyhk1HotKeys0Execute(TObject* sender);

 private:
  // Whether the lines are shaped again when they are already where they would be: the tick and a
  // change of bounds always re-shape; input only for a new place.
  enum ShapeWhen { Always, IfMoved };
  // The one guard every path that shapes the lines goes through (the tick, input, a change of
  // bounds): on any failure the lines are hidden, nothing is said, and the next tick tries again.
  // True when the lines are shaped at the pointer.
  bool LinesShaped(ShapeWhen when);
  // The one way the lines are shaped at the pointer, for the tick and for input alike: in the
  // overlay's device pixels, over every monitor, at the thickness. False when no region could be
  // made; throws when the window refused it.
  bool ShapeLines(ShapeWhen when);
  // A move heard as it came: the lines re-shaped at once; the raise stays with the tick.
  void FollowPointer();
  // Switches the crosshair: the state, the tick and the overlay together; not the menu's check mark.
  void SetActive(bool value);
  // After the Options dialog: the thickness copy refreshed, and the saved state back.
  void EndSuspension(bool saved);
  void Restore(bool saved);

  bool fActive = false;
  bool shaped_ = false;  // whether the window has the region of lastShape_
  CrosshairInput lastShape_{};
};

extern TForm1* Form1;

// The thickness the tick draws with: a copy of edt1's text, refreshed at start-up and after Options.
extern int LineThickness;

// The About box's text: three lines separated by LF CR.
extern const wchar_t kAboutText[];
