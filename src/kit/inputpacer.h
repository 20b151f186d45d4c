// Pointer input paced to the display, with no window and no timer: input can come far faster than
// the screen shows pictures (a gaming mouse sends 1,000 moves a second), and each re-shape makes the
// window system draw the window again. The latest position is kept and drawn at most once a refresh
// interval while the pointer keeps moving; the last place of a motion is drawn as soon as the moves
// pause, without waiting for the interval's end. Times are ms on any steady clock.
#pragma once

class InputPacer {
 public:
  // The refresh interval of a display of `hertz` (60 Hz when the system cannot say: 0 or 1).
  static double IntervalForRate(unsigned hertz);
  // The least pause after a move that ends a motion: a 1,000 Hz mouse sends a move every 1 ms.
  static constexpr double kQuietMs = 2.0;
  // No move for this long, and the hand was still: the next move starts a motion, drawn at once.
  // The slowest mice in use report every 8 ms (125 Hz) while they move.
  static constexpr double kStillMs = 8.0;

  explicit InputPacer(double intervalMs = IntervalForRate(0)) : intervalMs_(intervalMs) {}
  void SetInterval(double intervalMs) { intervalMs_ = intervalMs; }

  // The pointer moved at `now`: true when the lines are to be shaped now (the first move of a
  // motion, or one an interval after the last drawing); otherwise the move waits, due at DueAt().
  // A move starts a motion when none came for kStillMs or an interval, whichever is shorter,
  // whatever the tick drew meanwhile, counted from the last move or from the end of the drawing
  // it was given (Followed), whichever is later: moves that came while the lines were being
  // drawn are handled just after, close together as they were sent.
  bool Moved(double now);
  // A wake-up asked for DueAt() came at `now`: true when the waiting move is to be drawn now. One
  // that comes early draws nothing: it is to be asked again for DueAt().
  bool Due(double now);
  // The lines were drawn where the pointer is by other means (the tick) at `now`: nothing waits,
  // and that drawing counts as the interval's.
  void Drawn(double now);
  // The drawing a true Moved or Due asked for ended at `now`.
  void Followed(double now);
  // The lines are off: nothing waits, and the next move is drawn at once.
  void Reset();

  bool Waiting() const { return waiting_; }
  // When the waiting move is drawn: once the moves have paused for twice their spacing (at least
  // kQuietMs), or at the interval's end, whichever comes first.
  double DueAt() const;

 private:
  double intervalMs_;
  bool drawn_ = false;  // whether the lines were drawn since the last Reset
  double lastDraw_ = 0;
  bool moved_ = false;  // whether the pointer moved since the last Reset
  double lastMove_ = 0;
  double heard_ = 0;    // the last move, or the end of the drawing it was given when later
  double spacing_ = 0;  // between the last two moves
  bool waiting_ = false;
};
