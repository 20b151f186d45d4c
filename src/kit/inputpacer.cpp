#include "inputpacer.h"

double InputPacer::IntervalForRate(unsigned hertz) { return 1000.0 / (hertz > 1 ? hertz : 60); }

bool InputPacer::Moved(double now) {
  if (shaped_ && now < DueAt()) {
    waiting_ = true;
    return false;
  }
  shaped_ = true;
  lastShape_ = now;
  waiting_ = false;
  return true;
}

bool InputPacer::Due(double now) {
  if (!waiting_ || now < DueAt()) return false;
  lastShape_ = now;
  waiting_ = false;
  return true;
}

void InputPacer::Reset() {
  shaped_ = false;
  waiting_ = false;
}
