#include "write_fault.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace talix {

namespace {

// The position at which to stop, 0 for never.
long kill_position() {
  const char* text = std::getenv("TALIX_KILL_AT_WRITE");
  if (!text) return 0;
  long n = 0;
  const char* end = text + std::strlen(text);
  const auto [rest, err] = std::from_chars(text, end, n);
  if (err != std::errc() || rest != end || n < 1) return 0;
  return n;
}

} // namespace

void before_disk_change() {
  static const long kill_at = kill_position();
  if (kill_at == 0) return;
  static std::atomic<long> calls{0};
  if (++calls != kill_at) return;
  ::kill(::getpid(), SIGKILL);
  for (;;)
    ::pause(); // the signal may reach another thread of the process first
}

} // namespace talix
