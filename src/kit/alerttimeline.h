// The notice's timing with no window and no timer: its phases, its opacity at each step, the
// display time and what the pointer does to it. Events come in with the time they happen at (ms,
// on any steady clock); after each one the machine says what the window shows and when it wants
// its next tick. The window only feeds it its timer and the pointer, and applies the answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The opacities of a fade in over `steps` steps: 255 * k / steps (rounded down) for k = 0 .. steps - 1,
// then 255. The first is shown at once, one more per tick.
std::vector<std::uint8_t> FadeInOpacities(int steps);
// The opacities of a fade out: 255 - 255 * k / steps (rounded down) for k = 1 .. steps - 1, then 0.
// One per tick; after the last the notice hides.
std::vector<std::uint8_t> FadeOutOpacities(int steps);

// The notice's timing, with its defaults; the component's StyleOptions.
struct AlertTiming {
  unsigned StartInterval = 25, StartSteps = 10;  // fade-in: ms per step, steps
  unsigned DisplayDuration = 3000;                // ms fully shown before the fade-out may start
  unsigned EndInterval = 50, EndSteps = 10;       // fade-out: ms per step, steps
};

class AlertTimeline {
 public:
  using Ms = std::uint64_t;
  // While the pointer rests on the notice after its display time, how often it is looked for.
  static constexpr unsigned kHoverCheckMs = 200;

  enum class Phase {
    Hidden,
    FadingIn,
    Displaying,  // fully shown for the display time
    Waiting,     // fully shown until the pointer is away
    FadingOut,
  };

  // Execute: shown from the first fade-in opacity, whatever it was doing.
  void Show(Ms now, const AlertTiming& timing);
  // The tick asked for came (it may come a little early or late); `pointerOver` is whether the
  // pointer is on the notice now.
  void Tick(Ms now, bool pointerOver);
  // The pointer moved on the notice.
  void PointerMoved(Ms now);
  // The pointer left the notice.
  void PointerLeft(Ms now);
  // The close button: hidden at once, without a fade.
  void Close();

  Phase CurrentPhase() const { return phase_; }
  bool Visible() const { return phase_ != Phase::Hidden; }
  std::uint8_t Opacity() const { return opacity_; }
  // When the next tick is wanted; meaningful only while Visible().
  Ms TickAt() const { return tickAt_; }

 private:
  void BeginDisplay(Ms now);
  void StartFadeOut(Ms now);
  void OpaqueAgain(Ms now);

  AlertTiming timing_;
  std::vector<std::uint8_t> fadeIn_, fadeOut_;
  Phase phase_ = Phase::Hidden;
  std::uint8_t opacity_ = 0;
  std::size_t step_ = 0;
  Ms tickAt_ = 0;
};
