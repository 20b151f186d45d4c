/*
 * Steps a notice through fade-in, display, waiting under the pointer and fade-out, using only the
 * times passed in. Show builds both opacity lists and starts the run; each Tick then advances it
 * and sets the next due time until the phase is Hidden. The fades share `step_`: fading in it
 * marks the opacity on show, fading out the next one to show.
 */
#include "alerttimeline.h"

#include <algorithm>

// Ten steps give 0, 25, 51 .. 229, 255, eleven entries; zero steps give just 255, with no
// division.
std::vector<std::uint8_t> FadeInOpacities(int steps) {
  std::vector<std::uint8_t> out;
  for (int k = 0; k < steps; ++k) out.push_back(static_cast<std::uint8_t>(255 * k / steps));
  out.push_back(255);
  return out;
}

// Ten steps give 230, 204 .. 26, 0, ten entries.
std::vector<std::uint8_t> FadeOutOpacities(int steps) {
  std::vector<std::uint8_t> out;
  for (int k = 1; k < steps; ++k) out.push_back(static_cast<std::uint8_t>(255 - 255 * k / steps));
  out.push_back(0);
  return out;
}

void AlertTimeline::Show(Ms now, const AlertTiming& timing) {
  timing_ = timing;
  fadeIn_ = FadeInOpacities(static_cast<int>(timing.StartSteps));
  fadeOut_ = FadeOutOpacities(static_cast<int>(timing.EndSteps));
  phase_ = Phase::FadingIn;
  step_ = 0;
  opacity_ = fadeIn_[0];
  // A lone 255 has no next entry for Tick to step to, so display begins at once.
  if (fadeIn_.size() > 1) tickAt_ = now + timing_.StartInterval;
  else BeginDisplay(now);
}

void AlertTimeline::Tick(Ms now, bool pointerOver) {
  switch (phase_) {
    case Phase::FadingIn:
      opacity_ = fadeIn_[++step_];
      if (step_ + 1 >= fadeIn_.size()) BeginDisplay(now);
      else tickAt_ = now + timing_.StartInterval;
      break;
    case Phase::Displaying:
      if (pointerOver) {
        phase_ = Phase::Waiting;
        tickAt_ = now + kHoverCheckMs;
      } else {
        StartFadeOut(now);
      }
      break;
    case Phase::Waiting:
      if (pointerOver) tickAt_ = now + kHoverCheckMs;
      else StartFadeOut(now);
      break;
    case Phase::FadingOut:
      // The pointer may have come back without a move reaching us.
      if (pointerOver) {
        OpaqueAgain(now);
        break;
      }
      opacity_ = fadeOut_[step_];
      if (++step_ >= fadeOut_.size()) phase_ = Phase::Hidden;
      else tickAt_ = now + timing_.EndInterval;
      break;
    case Phase::Hidden:
      break;
  }
}

void AlertTimeline::PointerMoved(Ms now) {
  if (phase_ == Phase::FadingOut) OpaqueAgain(now);
}

void AlertTimeline::PointerLeft(Ms now) {
  if (phase_ == Phase::Waiting) StartFadeOut(now);
}

void AlertTimeline::Close() { phase_ = Phase::Hidden; }

void AlertTimeline::BeginDisplay(Ms now) {
  opacity_ = 255;
  phase_ = Phase::Displaying;
  // A zero duration still puts the tick 1 ms ahead.
  tickAt_ = now + std::max(1u, timing_.DisplayDuration);
}

void AlertTimeline::StartFadeOut(Ms now) {
  phase_ = Phase::FadingOut;
  step_ = 0;
  tickAt_ = now + timing_.EndInterval;
}

// Enters Waiting, not Displaying, so the display time is not served again.
void AlertTimeline::OpaqueAgain(Ms now) {
  opacity_ = 255;
  phase_ = Phase::Waiting;
  tickAt_ = now + kHoverCheckMs;
}
