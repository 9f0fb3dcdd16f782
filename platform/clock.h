#pragma once
// The clock of the PC: the local date and time of day, and waits of some milliseconds. Every
// reading of the time and every real wait goes through here, so a test can put a fixed clock in
// place and get the same date and no sleeping.
#include <chrono>

namespace talix {

// A local date and time of day, to the millisecond.
struct date_time {
  int year = 0, month = 0, day = 0;     // month 1..12, day 1..31
  int hour = 0, minute = 0, second = 0; // 0..23, 0..59, 0..59
  int millisecond = 0;                  // 0..999
  bool operator==(const date_time&) const = default;
};

// The local date and time now, from the clock in place.
date_time time_now();
// Waits `ms` milliseconds on the clock in place (nothing for 0 or less).
void delay_ms(int ms);

// What a clock does; the system clock is in place unless a test clock replaces it.
class clock_source {
public:
  virtual ~clock_source() = default;
  virtual date_time now() = 0;
  virtual void delay(int ms) = 0;
};

// A clock for tests. While it lives it replaces the clock in place: time stands at `start` and
// moves on only by the delays asked for, which are added up and never slept. When it goes, the
// clock it replaced is back.
class fixed_clock : public clock_source {
public:
  // `start` must be a valid date and time.
  explicit fixed_clock(const date_time& start);
  ~fixed_clock() override;
  fixed_clock(const fixed_clock&) = delete;
  fixed_clock& operator=(const fixed_clock&) = delete;

  date_time now() override;
  void delay(int ms) override;
  // The milliseconds of all delays so far.
  long delayed_ms() const { return delayed_ms_; }

private:
  std::chrono::local_time<std::chrono::milliseconds> now_;
  long delayed_ms_ = 0;
  clock_source* replaced_;
};

} // namespace talix
