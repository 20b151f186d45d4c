// The one place for code that exists only because a window system we run on (Wine's X11 desktop,
// where the tests run) differs from Windows. Each piece says what it works around and why it is
// harmless on Windows. There is one code path for both: nothing here asks which system it runs on,
// so the tests cover what Windows runs.
#pragma once

#include <windows.h>
