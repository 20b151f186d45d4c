#include "handles.h"

#include <commctrl.h>

void handle_close::ImageList(HIMAGELIST h) { ::ImageList_Destroy(h); }
