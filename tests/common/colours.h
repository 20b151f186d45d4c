// Kinds of colour the tests look for in pictures: the green of OK's check, the red of Cancel's
// cross, the black of text.
#pragma once

#include <windows.h>

// Green well ahead of red and blue: the check mark, whatever its shading.
inline bool Greenish(COLORREF c) { return GetGValue(c) > GetRValue(c) + 60 && GetGValue(c) > GetBValue(c) + 60; }
// Red well ahead of green and blue: the cross.
inline bool Reddish(COLORREF c) { return GetRValue(c) > GetGValue(c) + 60 && GetRValue(c) > GetBValue(c) + 60; }
// Near black: text.
inline bool Dark(COLORREF c) { return GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80; }
// Bright green with hardly any red or blue: stricter than Greenish, for measuring the check's
// extent on the screen.
inline bool StrongGreen(COLORREF c) { return GetGValue(c) > 100 && GetRValue(c) < 90 && GetBValue(c) < 90; }
