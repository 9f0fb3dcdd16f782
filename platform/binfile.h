#pragma once
// A file opened for block I/O at explicit positions (the untyped files of the programs). Opening
// reports failure to the caller; a failed read or write after opening is a run-time error that
// ends the process, naming the file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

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
