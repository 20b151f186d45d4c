/*
 * Keeps commctrl.h and uxtheme.h out of the header's includers.
 */
#include "handles.h"

#include <commctrl.h>
#include <uxtheme.h>

void handle_close::ImageList(HIMAGELIST h) { ::ImageList_Destroy(h); }
void handle_close::Theme(HANDLE h) { ::CloseThemeData(h); }
