// Stand-in until the notice window is built: it keeps the settings and shows nothing.
#include "desktopalert.h"

TJvDesktopAlert::TJvDesktopAlert(TComponent* owner) : TComponent(owner) {}
TJvDesktopAlert::~TJvDesktopAlert() = default;
void TJvDesktopAlert::SetImage(HICON) {}
void TJvDesktopAlert::Execute() {}
