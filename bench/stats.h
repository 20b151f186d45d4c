// Order statistics over samples, for printing.
#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

// Sorts its own copy of the samples and picks one by rank, without interpolating; PrintStats
// builds its summary line from it, while NowUs and CpuMs supply the raw readings. With 200
// samples, p = 95 takes index 190, and p = 100 is clamped from 200 to 199, the maximum. No samples
// give 0.
inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p / 100.0 * static_cast<double>(v.size())));
  return v[i];
}

inline void PrintStats(const char* what, const std::vector<double>& v, const char* unit) {
  std::printf("%-44s median %9.3f  p95 %9.3f  p99 %9.3f  max %9.3f %s  (n=%zu)\n", what, Percentile(v, 50),
              Percentile(v, 95), Percentile(v, 99), Percentile(v, 100), unit, v.size());
}

inline double NowUs() {
  LARGE_INTEGER f, c;
  ::QueryPerformanceFrequency(&f);
  ::QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) * 1e6 / static_cast<double>(f.QuadPart);
}

// The CPU time a process has used so far, kernel and user, in ms.
inline double CpuMs(HANDLE process) {
  FILETIME c, e, k, u;
  ::GetProcessTimes(process, &c, &e, &k, &u);
  // Joins the two 32-bit halves of a count of 100 ns units: 156250 units are 15.625 ms.
  const auto ms = [](FILETIME f) {
    return static_cast<double>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e4;
  };
  return ms(k) + ms(u);
}
