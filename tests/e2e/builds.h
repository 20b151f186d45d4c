// The builds the end-to-end tests run, as a test parameter: the x86_64 test build next to the test
// program ("x64") and the i686 release that users get ("win32", from $TREVELYX_RELEASE_EXE).
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace e2e {

// The Trevelyx.exe of a build.
std::wstring ExePath(const std::string& build);

// Why this machine cannot run the build here, or empty when it can. The 32-bit release needs a
// Wine that runs 32-bit x86 code (wine32), which not every machine can execute.
std::string WhyItCannotRun(const std::string& build);

inline std::string BuildName(const testing::TestParamInfo<std::string>& info) { return info.param; }

}  // namespace e2e

// Runs every test of a value-parameterised suite (parameter: the build's name) with both builds.
#define E2E_WITH_EACH_BUILD(suite) \
  INSTANTIATE_TEST_SUITE_P(Builds, suite, testing::Values(std::string("x64"), std::string("win32")), e2e::BuildName)

// In SetUp or a test body: skip, saying why, when this machine cannot run the build.
#define E2E_SKIP_UNLESS_IT_RUNS(build)                                  \
  do {                                                                  \
    const std::string why_not = e2e::WhyItCannotRun(build);             \
    if (!why_not.empty()) GTEST_SKIP() << why_not;                      \
  } while (false)
