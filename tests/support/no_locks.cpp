// Loaded with LD_PRELOAD, stands in for a file system that keeps no locks (NFS without its lock
// manager): every request for a record lock fails with ENOLCK; every other fcntl call goes
// through to the C library.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>

namespace {

using fcntl_function = int (*)(int, int, ...);

bool is_lock_request(int cmd) {
  switch (cmd) {
  case F_SETLK:
  case F_SETLKW:
#ifdef F_OFD_SETLK
  case F_OFD_SETLK:
  case F_OFD_SETLKW:
#endif
    return true;
  default:
    return false;
  }
}

int pass_on(const char* name, int fd, int cmd, void* argument) {
  if (is_lock_request(cmd)) {
    errno = ENOLCK;
    return -1;
  }
  const auto next = reinterpret_cast<fcntl_function>(::dlsym(RTLD_NEXT, name));
  return next(fd, cmd, argument);
}

} // namespace

extern "C" int fcntl(int fd, int cmd, ...) {
  va_list rest;
  va_start(rest, cmd);
  void* argument = va_arg(rest, void*);
  va_end(rest);
  return pass_on("fcntl", fd, cmd, argument);
}

extern "C" int fcntl64(int fd, int cmd, ...) {
  va_list rest;
  va_start(rest, cmd);
  void* argument = va_arg(rest, void*);
  va_end(rest);
  return pass_on("fcntl64", fd, cmd, argument);
}
