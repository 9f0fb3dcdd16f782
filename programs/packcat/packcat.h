#pragma once
// PACKCAT, the catalog compactor: rewrites a status catalog so that every field keeps only its
// last chain, in consecutive elements, keeps the old file as <name>.bak and lists the new first
// and last element of every field in CATALOG.$$$.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "safe_file.h"

namespace talix::packcat {

// One chain of the old catalog.
struct si {
  std::string schlag;
  std::uint64_t schlag_key = 0; // the identifier packed into one number, for fast comparison
  int nextrec = -1;             // element where the chain continues in the old file
  std::vector<int> p_srec;      // element numbers of its statuses in the old file, in order
};

// Memory for the bytes of a whole catalog, taken from the system in one piece (in large pages
// where the system offers them, which makes filling tens of megabytes much cheaper).
class file_image {
public:
  file_image() = default;
  explicit file_image(std::size_t n);
  file_image(file_image&& other) noexcept;
  file_image& operator=(file_image&& other) noexcept;
  file_image(const file_image&) = delete;
  file_image& operator=(const file_image&) = delete;
  ~file_image();
  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  // Keeps only the first n bytes (n <= size()).
  void shorten(std::size_t n) { size_ = n < size_ ? n : size_; }

private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t mapped_ = 0;
};

// The old catalog in memory: its bytes exactly as read (statuses stay raw images and are copied
// unchanged) and its chains in the order of their starts.
struct old_catalog {
  std::string file; // host path of the catalog
  file_image bytes;
  int elements = 0; // whole elements that can be addressed
  std::vector<si> chains;
  const std::uint8_t* element(int k) const;
};

// Reads the catalog `name` (as s_open opens it: not found stops with numbered error 1) and finds
// its chains in one pass. A cut-off last element and elements beyond number 32767 are left out
// with a warning line naming the file.
old_catalog make_catalog(std::string_view name);

// For every chain: is it the last chain of its field in the list.
std::vector<bool> satz_eindeutig(const std::vector<si>& chains);

// Writes the compacted catalog into `stc` and the list into `list` and forces both to the disk;
// neither is moved into place yet. Returns the number of statuses written. A write failure ends
// with run-time error 101.
int write_catalog(const old_catalog& cat, safe_file& stc, safe_file& list);

// Does the file exist and can it be opened for reading. An open held up by another program is
// tried again, 20 attempts 1 second apart; any other failure is final at once (held_file).
bool suche(std::string_view name);

// PACKCAT [catalog]: asks "Name des Statuskatalogs :" when no name is given.
int run(const std::vector<std::string>& args);

} // namespace talix::packcat
