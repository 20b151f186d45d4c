// The pixel sampler: a few pixels of the screen watched from the host, thousands of times a second.
#include "harness.h"
#include "harness_host.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cwctype>
#include <cstdlib>
#include <string>
#include <utility>

namespace e2e {

// Runs a separate sampler program on the host and turns its printed report into one result per
// watched point. The constructor passes the points and colours on the command line and returns
// once the sampler signals readiness or has failed. Results, or else the destructor, waits for the
// end and parses the output through Finish. All the files exchanged share the prefix base_.
PixelSampler::PixelSampler(const std::vector<Watch>& watches, DWORD durationMs, const std::string& pressKeys)
    : base_(HostTempBase()), durationMs_(durationMs), watches_(watches) {
#ifdef TREVELYX_SAMPLER
  // The root window's origin is the virtual screen's top-left.
  const POINT origin = RootOrigin();
  const LONG left = origin.x, top = origin.y;
  std::string command = TREVELYX_SAMPLER;
  if (!pressKeys.empty()) command += " --press " + pressKeys;
  command += " --stop " + base_ + ".stop";
  command += " " + std::to_string(durationMs) + " " + base_ + ".ready";
  for (const Watch& w : watches) {
    char arg[32];
    // Relative to the virtual screen's corner: with an origin of -1280,0, the point -1000,50 is
    // sent as 280,50.
    std::snprintf(arg, sizeof arg, " %ld,%ld,%s", w.at.x - left, w.at.y - top, w.other ? "!" : "");
    command += arg;
    for (size_t i = 0; i < w.colors.size(); ++i) {
      std::snprintf(arg, sizeof arg, "%s%02x%02x%02x", i ? "/" : "", GetRValue(w.colors[i]), GetGValue(w.colors[i]),
                    GetBValue(w.colors[i]));
      command += arg;
    }
  }
  command += " >" + base_ + ".out 2>" + base_ + ".err";
  if (!StartOnHost(command, base_)) {
    error_ = "the sampler could not be started through Wine";
    return;
  }
  started_ = true;
  // Ready once every point has been read once; a sampler that ends before that says why.
  const std::wstring ready = L"Z:" + Widen(base_) + L".ready";
  const std::wstring rc = L"Z:" + Widen(base_) + L".rc";
  const ULONGLONG end = ::GetTickCount64() + 10000;
  while (::GetFileAttributesW(ready.c_str()) == INVALID_FILE_ATTRIBUTES) {
    // An exit code already there means the sampler ended early, so there is no point in waiting
    // out the 10 s.
    if (::GetFileAttributesW(rc.c_str()) != INVALID_FILE_ATTRIBUTES || ::GetTickCount64() >= end) {
      Finish(2000);
      if (error_.empty()) error_ = "the sampler did not start sampling";
      return;
    }
    ::Sleep(1);
  }
  ::DeleteFileW(ready.c_str());
#else
  (void)pressKeys;
  error_ = "this test program was built without the pixel sampler";
#endif
}

PixelSampler::~PixelSampler() {
  if (started_ && !finished_) Finish(durationMs_ + 10000);
}

void PixelSampler::Finish(DWORD ms) {
  // Set before the outcome is known, so a failed run is not waited for again.
  finished_ = true;
  const int rc = WaitOnHost(base_, ms);
  const std::string out = ReadHostFile(base_ + ".out");
  const std::string err = ReadHostFile(base_ + ".err");
  if (rc != 0) {
    error_ = rc == -1 ? "the sampler did not end in time" : "the sampler failed: " + err;
    return;
  }
  size_t pos = 0;
  for (size_t i = 0; i < watches_.size(); ++i) {
    Seen seen;
    int used = 0;
    unsigned long first = 0;
    // Skipped fields and %n do not count towards the 5; %n gives the length read, which moves pos
    // to the next record.
    if (std::sscanf(out.c_str() + pos, "%*d %*d %*s %ld %ld %lf %lf %lx%n", &seen.samples, &seen.hits, &seen.firstMs,
                    &seen.lastMs, &first, &used) != 5) {
      error_ = "the sampler's report is unreadable: " + out;
      // Leaves no partial list: a caller gets a result for every watch or none.
      seen_.clear();
      return;
    }
    pos += static_cast<size_t>(used);
    // The report has red in the high byte, COLORREF in the low one: ff8000 becomes 0x0080ff.
    seen.firstColor = RGB((first >> 16) & 0xFF, (first >> 8) & 0xFF, first & 0xFF);
    seen_.push_back(seen);
  }
  std::sscanf(out.c_str() + pos, " passes %ld rate %lf elapsed %lf", &passes_, &rate_, &elapsedMs_);
}

void PixelSampler::Stop() {
  if (!started_ || finished_) return;
  // The file's existence is the signal, so it stays empty; waiting is left to Finish.
  if (FILE* f = _wfopen((L"Z:" + Widen(base_) + L".stop").c_str(), L"wb")) std::fclose(f);
}

const std::vector<PixelSampler::Seen>& PixelSampler::Results() {
  if (started_ && !finished_) Finish(durationMs_ + 10000);
  return seen_;
}

}  // namespace e2e
