#pragma once
// A file opened for block I/O at explicit positions (the untyped files of the programs). Opening
// reports failure to the caller; a failed read or write after opening is a run-time error that
// ends the process, naming the file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talix {

class bin_file {
public:
  enum class mode { read, read_write, create };

  // `path` is a host path (already resolved). On failure returns nullopt and leaves the classic
  // run-time code of the failure in *error_code when given.
  static std::optional<bin_file> open(const std::string& path, mode m, int* error_code = nullptr);

  bin_file(bin_file&& other) noexcept;
  bin_file& operator=(bin_file&& other) noexcept;
  bin_file(const bin_file&) = delete;
  bin_file& operator=(const bin_file&) = delete;
  ~bin_file();

  // Reads exactly n bytes at pos; a short read or failure is run-time error 100.
  void read_at(std::uint64_t pos, void* buffer, std::size_t n) const;
  // Reads up to n bytes at pos and returns how many were read (0 at the end).
  std::size_t read_some_at(std::uint64_t pos, void* buffer, std::size_t n) const;
  // Writes exactly n bytes at pos; failure (disk full included) is run-time error 101.
  void write_at(std::uint64_t pos, const void* buffer, std::size_t n);
  // write_at for one change that must stay whole (a record, a catalog element): when the system
  // takes only part of the bytes (a full disk, a file size limit), the file is put back as it
  // was before run-time error 101 ends the run, so it never holds a piece of the change.
  void write_whole_at(std::uint64_t pos, const void* buffer, std::size_t n);
  // The heart of write_whole_at for a caller that has the old state at hand: `before` holds the
  // bytes the write replaces (those of them below the end of the file), `old_size` the file's
  // length before the write. Returns false after putting them back when the write failed.
  bool write_or_restore(std::uint64_t pos, const void* buffer, std::size_t n,
                        std::string_view before, std::uint64_t old_size);
  std::uint64_t size() const;
  void truncate(std::uint64_t length);
  // Forces the written data to the disk.
  void sync();
  void close();
  const std::string& path() const { return path_; }
  int fd() const { return fd_; }

private:
  bin_file(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
};

} // namespace talix
