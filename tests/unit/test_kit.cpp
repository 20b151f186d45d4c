// Faults of the component layer that the program's own use does not show: a parent that goes
// before its children, a timer left as it was made.
#include <gtest/gtest.h>

#include <windows.h>

#include "pump.h"

#include "kit/extctrls.h"
#include "kit/stdctrls.h"
#include "kit/timer.h"

TEST(Controls, AParentDestroyedBeforeItsChildrenLetsGoOfEachOfThem) {
  // Children owned elsewhere than by their parent outlive it; none may keep pointing at it.
  TPanel* parent = TComponent::Create<TPanel>(nullptr);
  TLabel* children[] = {TComponent::Create<TLabel>(nullptr), TComponent::Create<TLabel>(nullptr),
                        TComponent::Create<TLabel>(nullptr), TComponent::Create<TLabel>(nullptr)};
  for (TLabel* c : children) c->SetParent(parent);
  ASSERT_EQ(4u, parent->Controls().size());
  delete parent;
  bool allLetGo = true;
  for (TLabel* c : children) {
    EXPECT_EQ(nullptr, c->Parent());
    allLetGo &= c->Parent() == nullptr;
  }
  // One still holding the dead parent would reach into it when destroyed.
  if (allLetGo)
    for (TLabel* c : children) delete c;
}

TEST(Timer, ANewTimerIsEnabledAndTicks) {
  TTimer timer(nullptr);
  int ticks = 0;
  timer.OnTimer = [&ticks](TObject*) { ++ticks; };
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(1000u, timer.Interval());
  const ULONGLONG end = ::GetTickCount64() + 3000;
  while (ticks == 0 && ::GetTickCount64() < end) Pump(20);
  EXPECT_GT(ticks, 0) << "enabled, yet no tick within three intervals";
}
