// Resource identifiers shared by Trevelyx.rc and the C++ code.
#ifndef TREVELYX_RESOURCE_H
#define TREVELYX_RESOURCE_H

// Application icon (lowest id, so Explorer shows it as the program's icon).
#define IDI_MAINICON 1

#endif  // TREVELYX_RESOURCE_H
