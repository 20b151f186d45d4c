// Pointer input paced to the display, with no window and no timer: input can come far faster than
// the screen shows pictures (a gaming mouse sends 1,000 moves a second), and each re-shape makes the
// window system draw the window again. The latest position is kept, drawn at most once a refresh
// interval, and always drawn in the end. Times are ms on any steady clock.
#pragma once

class InputPacer {
 public:
  // The refresh interval of a display of `hertz` (60 Hz when the system cannot say: 0 or 1).
  static double IntervalForRate(unsigned hertz);

  explicit InputPacer(double intervalMs = IntervalForRate(0)) : intervalMs_(intervalMs) {}
  void SetInterval(double intervalMs) { intervalMs_ = intervalMs; }

  // The pointer moved at `now`: true when the lines are to be shaped now (then the shape counts
  // from `now`); otherwise the move waits, and the lines are due at DueAt().
  bool Moved(double now);
  // The due time came (a timer fired) at `now`: true when the waiting move is to be drawn now. A
  // timer that fires a little early draws nothing: it is to be armed again for DueAt().
  bool Due(double now);
  // The lines were drawn where the pointer is by other means (the tick): nothing waits any more.
  void Drawn() { waiting_ = false; }
  // The lines are off: nothing waits, and the next move is drawn at once.
  void Reset();

  bool Waiting() const { return waiting_; }
  double DueAt() const { return lastShape_ + intervalMs_; }

 private:
  double intervalMs_;
  bool shaped_ = false;  // whether input shaped the lines since the last Reset
  double lastShape_ = 0;
  bool waiting_ = false;
};
