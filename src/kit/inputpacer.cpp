/*
 * Decides from the caller's times alone whether a move is drawn now or waits; each drawing
 * recorded goes through Drawn, which restarts the interval and clears the waiting move.
 */
#include "inputpacer.h"

#include <algorithm>

double InputPacer::IntervalForRate(unsigned hertz) { return 1000.0 / (hertz > 1 ? hertz : 60); }

bool InputPacer::Moved(double now) {
  const bool startsMotion = !moved_ || now - heard_ >= std::min(kStillMs, intervalMs_);
  spacing_ = moved_ ? now - lastMove_ : 0;
  moved_ = true;
  lastMove_ = now;
  heard_ = now;
  if (startsMotion || !drawn_ || now >= lastDraw_ + intervalMs_) {
    Drawn(now);
    return true;
  }
  waiting_ = true;
  return false;
}

bool InputPacer::Due(double now) {
  if (!waiting_ || now < DueAt()) return false;
  Drawn(now);
  return true;
}

void InputPacer::Drawn(double now) {
  drawn_ = true;
  lastDraw_ = now;
  waiting_ = false;
}

void InputPacer::Followed(double now) {
  Drawn(now);
  heard_ = std::max(heard_, now);
}

void InputPacer::Reset() {
  drawn_ = false;
  moved_ = false;
  waiting_ = false;
}

double InputPacer::DueAt() const {
  // With an interval of 16.7, a drawing at 0 and moves at 4 and 7, the spacing is 3 and the move
  // is due at min(7 + 6, 16.7) = 13.
  return std::min(lastMove_ + std::max(kQuietMs, 2 * spacing_), lastDraw_ + intervalMs_);
}
