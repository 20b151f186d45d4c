#include <gtest/gtest.h>

#include "harness.h"

using namespace e2e;

TEST(CrosshairOnScreen, placeholder) { EXPECT_FALSE(TrevelyxPath().empty()); }
