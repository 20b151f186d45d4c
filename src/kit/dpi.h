// Sizes given at 96 dots per inch, scaled to the system's DPI. The program's forms and the
// layer's own components are described at 96 DPI; everything they draw with passes through here.
#pragma once

constexpr int kDesignDpi = 96;

// The system DPI, read once per process: a system-DPI-aware program keeps the DPI it started with.
int SystemDpi();

// A size at 96 DPI scaled to `dpi`, rounded to the nearest pixel (MulDiv).
int ScaleForDpi(int px, int dpi);
// A size at 96 DPI scaled to the system DPI.
int ScaleForDpi(int px);
