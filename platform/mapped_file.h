#pragma once
// A file read and written at explicit positions, seen through a shared memory mapping where the
// system offers one: a read comes from the page cache, where every write of this or any other
// program is at once, and a write within the file goes into it without a system call of its
// own. Where the file cannot be mapped (or the caller asks for no mapping) every read and write
// is a call of its own at its position; the results are the same.
//
// A mapped page that the file no longer backs (another program made the file shorter, or a file
// system found no room for a changed page) raises a bus error at the access. The copies to and
// from the mapping catch it and report it like a failed read or write; a bus error anywhere else
// goes to the handler that was there before.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "binfile.h"

namespace talix {

class mapped_file {
public:
  // Opens the host path `path` for reading and writing, or for reading only when the user may
  // not write to it. `shown` names the file in run-time errors. With `map` false the file is
  // read and written with a call per access. On failure returns nullopt and leaves the classic
  // run-time code in *error_code when given.
  static std::optional<mapped_file> open(const std::string& path, std::string shown, bool map,
                                         int* error_code = nullptr);

  mapped_file(mapped_file&& other) noexcept;
  mapped_file& operator=(mapped_file&& other) noexcept;
  mapped_file(const mapped_file&) = delete;
  mapped_file& operator=(const mapped_file&) = delete;
  // Unmaps and closes; a file changed through the mapping gets the time of closing as its
  // modification time.
  ~mapped_file();

  // Reads exactly n bytes at pos; bytes the file does not hold are run-time error 100.
  void read_at(std::uint64_t pos, void* buffer, std::size_t n) const;
  // Reads up to n bytes at pos, within the length the file had at opening (grown by this
  // object's own writes); returns how many were read.
  std::size_t read_some_at(std::uint64_t pos, void* buffer, std::size_t n) const;
  // Writes n bytes at pos; a write beyond the end makes the file longer. A file opened for
  // reading only is run-time error 5, any other failure 101.
  void write_at(std::uint64_t pos, const void* buffer, std::size_t n);

  // Writes n bytes at pos with one system call, never by a copy into the mapping, so a process
  // stopped at any moment leaves the bytes either all old or all new. The mapping sees them at
  // once (it shares the page cache). A write the system takes only in part (a full disk, a file
  // size limit) is undone before the run-time error, so the bytes stay old (bin_file's
  // write_whole_at). Failures as for write_at.
  void write_whole_at(std::uint64_t pos, const void* buffer, std::size_t n);

  // The file's length at opening, grown by this object's own writes.
  std::uint64_t size() const { return size_; }
  bool writable() const { return writable_; }
  bool mapped() const { return map_ != nullptr; }

private:
  mapped_file(bin_file file, std::string shown, bool writable, bool map);
  void map_file();
  void unmap() noexcept;
  bin_file file_;
  std::string shown_;
  bool writable_ = true;
  bool want_map_ = true;
  char* map_ = nullptr;
  std::size_t map_len_ = 0;   // may reach beyond the end of the file
  std::uint64_t size_ = 0;    // the file's length at opening, grown by our own writes
  bool wrote_mapped_ = false; // the modification time is then set on closing
  std::string undo_;          // the bytes write_whole_at replaces, kept between calls
};

} // namespace talix
