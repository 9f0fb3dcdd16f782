/*
 * Routes every reading of the time and every wait through one pointer, clock_in_place, which
 * starts at a static system clock that reads CLOCK_REALTIME as local time and really sleeps. A
 * fixed_clock puts itself in that pointer when built and puts back the clock it found when
 * destroyed, so fixed clocks nest when destroyed in reverse order. Its time is a local_time in
 * milliseconds that only delay moves forward.
 */
#include "clock.h"

#include <time.h>

#include <thread>

namespace talix {

namespace {

namespace chr = std::chrono;

class system_clock_source : public clock_source {
public:
  date_time now() override {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm t{};
    ::localtime_r(&ts.tv_sec, &t);
    // tm_year counts from 1900 and tm_mon from 0; milliseconds come from truncating nanoseconds,
    // so 123456789 ns gives 123.
    return {t.tm_year + 1900,
            t.tm_mon + 1,
            t.tm_mday,
            t.tm_hour,
            t.tm_min,
            t.tm_sec,
            static_cast<int>(ts.tv_nsec / 1000000)};
  }
  void delay(int ms) override {
    if (ms > 0) std::this_thread::sleep_for(chr::milliseconds(ms));
  }
};

system_clock_source the_system_clock;
clock_source* clock_in_place = &the_system_clock;

} // namespace

date_time time_now() {
  return clock_in_place->now();
}

void delay_ms(int ms) {
  clock_in_place->delay(ms);
}

fixed_clock::fixed_clock(const date_time& start) : replaced_(clock_in_place) {
  const chr::year_month_day date{chr::year{start.year},
                                 chr::month{static_cast<unsigned>(start.month)},
                                 chr::day{static_cast<unsigned>(start.day)}};
  now_ = chr::local_days{date} + chr::hours{start.hour} + chr::minutes{start.minute} +
         chr::seconds{start.second} + chr::milliseconds{start.millisecond};
  clock_in_place = this;
}

fixed_clock::~fixed_clock() {
  clock_in_place = replaced_;
}

date_time fixed_clock::now() {
  // Flooring to whole days splits now_ into a date and the time since midnight, so a delay can
  // roll the date: 23:59:59.500 plus delay(700) reads as 00:00:00.200 of the next day.
  const auto days = chr::floor<chr::days>(now_);
  const chr::year_month_day date{days};
  const chr::hh_mm_ss time{now_ - days};
  return {static_cast<int>(date.year()),
          static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day())),
          static_cast<int>(time.hours().count()),
          static_cast<int>(time.minutes().count()),
          static_cast<int>(time.seconds().count()),
          static_cast<int>(time.subseconds().count())};
}

void fixed_clock::delay(int ms) {
  // A zero or negative wait neither moves the time nor counts toward delayed_ms.
  if (ms <= 0) return;
  now_ += chr::milliseconds{ms};
  delayed_ms_ += ms;
}

} // namespace talix
