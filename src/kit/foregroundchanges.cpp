#include "foregroundchanges.h"

namespace {
// An event hook's procedure is told only which hook fired: the live objects, newest first, to find
// the one behind it. Linked and unlinked by the objects themselves, never from inside the system's
// call.
ForegroundChanges* firstListener = nullptr;
}  // namespace

ForegroundChanges::ForegroundChanges(Handler onChange, void* context) : onChange_(onChange), context_(context) {
  hook_ = ::SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, OnForeground, 0, 0,
                            WINEVENT_OUTOFCONTEXT);
  next_ = firstListener;
  firstListener = this;
}

ForegroundChanges::~ForegroundChanges() {
  if (hook_) ::UnhookWinEvent(hook_);
  ForegroundChanges** link = &firstListener;
  while (*link != this) link = &(*link)->next_;
  *link = next_;
}

void CALLBACK ForegroundChanges::OnForeground(HWINEVENTHOOK hook, DWORD, HWND window, LONG object, LONG, DWORD,
                                              DWORD) {
  if (object != OBJID_WINDOW) return;
  for (ForegroundChanges* c = firstListener; c; c = c->next_)
    if (c->hook_ == hook) {
      c->onChange_(c->context_, window);
      return;  // the handler may have ended other listeners
    }
}
