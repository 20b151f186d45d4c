// The last word of a program that could not start: the box an exception escaping start-up shows.
#pragma once

#include <exception>
#include <string>

// The message an uncaught exception's box shows: "Exception %s in module %s at %p.\r\n%s%s\r\n".
std::wstring LastChanceText(const std::exception& e);
// The box shown when an exception escapes start-up; titled "Application Error".
void ShowLastChanceError(const std::exception& e);
