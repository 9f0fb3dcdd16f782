#include "safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "binfile.h"
#include "process.h"
#include "write_fault.h"

namespace talix {

namespace {

constexpr std::string_view temp_mark = ".tlx-";
constexpr std::string_view temp_end = ".tmp";
// Small writes are gathered up to this size; larger ones go to the file directly.
constexpr std::size_t buffer_size = 64 * 1024;
// A write of at least this size [bytes] goes to the file at once, after what was gathered before
// it: gathering it would copy it for nothing, and a caller that writes a file in one piece gets
// it into the page cache while it goes on with other work.
constexpr std::size_t direct_size = 4096;

std::atomic<unsigned> next_number{0};

std::string folder_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporaries of this process that are still being written. The cleanup leaves them alone;
// for other processes it asks the system whether they still run. Kept as folder + "/" + name,
// the form the cleanup builds.
std::mutex live_mutex;
std::unordered_set<std::string>& live_temps() {
  static std::unordered_set<std::string> set;
  return set;
}

std::string live_key(const std::string& path) {
  return folder_of(path) + "/" + name_of(path);
}

void set_live(const std::string& path, bool live) {
  const std::lock_guard<std::mutex> lock(live_mutex);
  if (live)
    live_temps().insert(live_key(path));
  else
    live_temps().erase(live_key(path));
}

bool is_live(const std::string& path) {
  const std::lock_guard<std::mutex> lock(live_mutex);
  return live_temps().count(live_key(path)) != 0;
}

bool process_ended(long pid) {
  if (pid == static_cast<long>(::getpid())) return true; // not live in this process (checked first)
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The temporaries a folder held when this process first looked into it. Each folder is read once
// per process: a program that makes many files in one folder (WGSYNTH's years) would otherwise
// read the whole folder again for every file. What a killed run leaves there later is removed by
// a later run.
std::mutex seen_mutex;
std::vector<std::string>& temporaries_in(const std::string& folder) {
  static std::unordered_map<std::string, std::vector<std::string>> seen;
  const auto known = seen.find(folder);
  if (known != seen.end()) return known->second;
  std::vector<std::string>& names = seen[folder];
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string_view name = e->d_name;
      if (name.find(temp_mark) != std::string_view::npos && name.ends_with(temp_end))
        names.emplace_back(name);
    }
    ::closedir(d);
  }
  return names;
}

// Removes what killed runs left for `target`: temporaries of processes that no longer run.
void remove_leftovers(const std::string& folder, const std::string& target_name) {
  const std::lock_guard<std::mutex> lock(seen_mutex);
  std::erase_if(temporaries_in(folder), [&](const std::string& name) {
    const auto pid = safe_file::temporary_of(name, target_name);
    if (!pid) return false;
    const std::string path = folder + "/" + name;
    if (is_live(path) || !process_ended(*pid)) return false;
    ::unlink(path.c_str());
    return true;
  });
}

// The run-time code of a file that could not be made: a missing folder is "path not found", as
// it was for DOS; anything else that refuses is "access denied".
int create_code(int err) {
  if (err == ENOENT || err == ENOTDIR) return io_code::path_not_found;
  return io_code_from_errno(err, io_code::access_denied);
}

// Writes all n bytes, going on after short writes; false when the system refuses more.
bool write_all(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    before_disk_change();
    const ssize_t put = ::write(fd, data, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

} // namespace

std::optional<long> safe_file::temporary_of(std::string_view file_name,
                                            std::string_view target_name) {
  if (!file_name.starts_with(target_name)) return std::nullopt;
  std::string_view rest = file_name.substr(target_name.size());
  if (!rest.starts_with(temp_mark) || !rest.ends_with(temp_end)) return std::nullopt;
  rest = rest.substr(temp_mark.size(), rest.size() - temp_mark.size() - temp_end.size());
  // <pid>-<n>, both decimal.
  const auto dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size() || dash > 9)
    return std::nullopt;
  long pid = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (i == dash) continue;
    if (c < '0' || c > '9') return std::nullopt;
    if (i < dash) pid = pid * 10 + (c - '0');
  }
  return pid;
}

std::optional<safe_file> safe_file::open(const std::string& target, int* error_code) {
  const auto refuse = [&](int code) -> std::optional<safe_file> {
    if (error_code) *error_code = code;
    return std::nullopt;
  };
  const std::string folder = folder_of(target);
  const std::string name = name_of(target);
  struct stat st {};
  // A replaced file keeps its permissions; a new one gets 0666 less the umask, as any new file.
  std::optional<mode_t> keep_mode;
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return refuse(io_code::access_denied);
    // A file its owner made read-only is not replaced behind the protection (the folder would
    // allow the rename): it is refused as a plain write to it would be.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES)
      return refuse(io_code::access_denied);
    keep_mode = st.st_mode & 07777;
  }
  remove_leftovers(folder, name);

  const std::string stem = target + std::string(temp_mark) + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string temp = stem + std::to_string(next_number++) + std::string(temp_end);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return refuse(create_code(errno));
    }
    if (keep_mode) ::fchmod(fd, *keep_mode);
    return safe_file(fd, target, temp);
  }
  return refuse(io_code::access_denied);
}

safe_file::safe_file(int fd, std::string target, std::string temp)
    : fd_(fd), target_(std::move(target)), temp_(std::move(temp)) {
  set_live(temp_, true);
}

safe_file::safe_file(safe_file&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_), committed_(other.committed_),
      synced_(other.synced_), written_(other.written_), target_(std::move(other.target_)),
      temp_(std::exchange(other.temp_, {})), buffer_(std::move(other.buffer_)) {}

safe_file& safe_file::operator=(safe_file&& other) noexcept {
  if (this != &other) {
    discard();
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
    committed_ = other.committed_;
    synced_ = other.synced_;
    written_ = other.written_;
    target_ = std::move(other.target_);
    temp_ = std::exchange(other.temp_, {});
    buffer_ = std::move(other.buffer_);
  }
  return *this;
}

safe_file::~safe_file() {
  discard();
}

void safe_file::fail(int err) {
  if (error_ == 0) error_ = err;
}

bool safe_file::flush_buffer() {
  if (buffer_.empty()) return true;
  const bool ok = write_all(fd_, buffer_.data(), buffer_.size());
  buffer_.clear();
  if (!ok) fail(io_code::disk_write);
  return ok;
}

bool safe_file::write(std::string_view bytes) {
  if (error_ != 0 || fd_ < 0 || committed_) {
    fail(io_code::disk_write);
    return false;
  }
  synced_ = false;
  const bool direct = bytes.size() >= direct_size;
  if ((direct || buffer_.size() + bytes.size() > buffer_size) && !flush_buffer()) return false;
  if (direct) {
    if (!write_all(fd_, bytes.data(), bytes.size())) {
      fail(io_code::disk_write);
      return false;
    }
  } else {
    if (buffer_.capacity() < buffer_size) buffer_.reserve(buffer_size);
    buffer_.append(bytes);
  }
  written_ += bytes.size();
  return true;
}

bool safe_file::finish() {
  if (error_ != 0 || fd_ < 0) return false;
  if (synced_) return true;
  if (!flush_buffer()) return false;
  before_disk_change();
  if (::fsync(fd_) != 0) {
    fail(io_code::disk_write);
    return false;
  }
  synced_ = true;
  return true;
}

bool safe_file::finish_together(const std::vector<safe_file*>& files) {
  // The files to sync, one open descriptor per file system.
  std::vector<std::pair<dev_t, int>> systems;
  std::vector<std::pair<safe_file*, dev_t>> pending;
  for (safe_file* f : files) {
    if (f->error_ != 0 || f->fd_ < 0 || f->synced_) continue;
    if (!f->flush_buffer()) continue;
    struct stat st {};
    if (::fstat(f->fd_, &st) != 0) continue; // left to commit's own sync
    pending.emplace_back(f, st.st_dev);
    if (std::none_of(systems.begin(), systems.end(),
                     [&](const auto& s) { return s.first == st.st_dev; }))
      systems.emplace_back(st.st_dev, f->fd_);
  }
  for (const auto& [device, fd] : systems) {
    before_disk_change();
    if (::syncfs(fd) != 0) continue;
    for (auto& [f, file_device] : pending)
      if (file_device == device) f->synced_ = true;
  }
  return std::all_of(files.begin(), files.end(), [](const safe_file* f) { return f->synced_; });
}

// Some file systems refuse fsync on a folder; the renames are done either way, so that is no
// failure.
void safe_file::sync_folders_of(const std::vector<std::string>& paths) {
  std::vector<std::string> done;
  for (const std::string& path : paths) {
    const std::string folder = folder_of(path);
    if (std::find(done.begin(), done.end(), folder) != done.end()) continue;
    done.push_back(folder);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    before_disk_change();
    ::fsync(fd);
    ::close(fd);
  }
}

bool safe_file::commit(folder_sync sync) {
  if (committed_) return true;
  bool ok = finish();
  if (fd_ >= 0) {
    // A file system may report a failed write only when the file is closed.
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
  }
  if (ok) before_disk_change();
  if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) {
    fail(io_code_from_errno(errno, io_code::disk_write));
    ok = false;
  }
  if (!ok) {
    fail(io_code::disk_write);
    discard();
    return false;
  }
  committed_ = true;
  set_live(temp_, false);
  if (sync == folder_sync::now) sync_folders_of({target_});
  return true;
}

int safe_file::keep_as(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) return 0;
  const int err = errno;
  if (err != EPERM && err != EXDEV && err != EOPNOTSUPP && err != ENOSYS && err != EMLINK)
    return io_code_from_errno(err, io_code::access_denied);
  int code = 0;
  const auto source = bin_file::open(from, bin_file::mode::read, &code);
  if (!source) return code;
  auto copy = safe_file::open(to, &code);
  if (!copy) return code;
  std::string block(buffer_size, '\0');
  for (std::uint64_t at = 0;;) {
    const std::size_t got = source->read_some_at(at, block.data(), block.size());
    if (got == 0) break;
    if (!copy->write(std::string_view(block.data(), got))) break;
    at += got;
  }
  struct stat st {};
  if (::stat(from.c_str(), &st) == 0) ::fchmod(copy->fd_, st.st_mode & 07777);
  return copy->commit() ? 0 : copy->error_code();
}

int safe_file::remove(const std::string& target) {
  before_disk_change();
  if (::unlink(target.c_str()) != 0 && errno != ENOENT)
    return io_code_from_errno(errno, io_code::access_denied);
  sync_folders_of({target});
  return 0;
}

void safe_file::discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!committed_ && !temp_.empty()) {
    ::unlink(temp_.c_str());
    set_live(temp_, false);
    temp_.clear();
  }
}

} // namespace talix
