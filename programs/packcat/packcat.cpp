#include "packcat.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <unordered_set>
#include <utility>

#include "binfile.h"
#include "console.h"
#include "cp437.h"
#include "dospath.h"
#include "file_lock.h"
#include "gtools.h"
#include "held_file.h"
#include "numtext.h"
#include "process.h"
#include "run_state.h"
#include "safe_file.h"
#include "text_util.h"
#include "tlxstat.h"

namespace talix::packcat {

namespace {

constexpr const char* list_name = "CATALOG.$$$";
constexpr std::size_t read_block = std::size_t{4} << 20;
constexpr int write_block_elements = 1024;

// The field identifier of a stored status as one number: length byte and the characters that
// count, so two statuses belong to the same field exactly when their keys are equal.
std::uint64_t schlag_key(const std::uint8_t* info) {
  const std::uint8_t* text = info + statrec_schlag_offset;
  const int n = std::min<int>(text[0], schlag_length);
  std::uint64_t key = static_cast<std::uint64_t>(n);
  for (int i = 0; i < n; ++i)
    key |= static_cast<std::uint64_t>(text[1 + i]) << (8 * (i + 1));
  return key;
}

// A new content for `target`, written beside it and moved into place by commit. A file that
// cannot be made is a run-time error naming the target.
safe_file replacement(const std::string& target) {
  int code = 0;
  auto file = safe_file::open(target, &code);
  if (!file) io_error(code, target);
  return std::move(*file);
}

// Writes to a replacement; a failed write is run-time error 101 naming the target.
void put(safe_file& file, const void* data, std::size_t n) {
  if (!file.write(data, n)) io_error(file.error_code(), file.target());
}

void commit(safe_file& file, safe_file::folder_sync sync = safe_file::folder_sync::now) {
  if (!file.commit(sync)) io_error(file.error_code(), file.target());
}

// Keeps the old catalog as the backup under a second name. A hard link costs no copy; where the
// file system has none, the bytes already read are written to the backup instead.
void keep_as_backup(const old_catalog& cat, const std::string& bak_path) {
  if (::link(cat.file.c_str(), bak_path.c_str()) == 0) return;
  const int err = errno;
  if (err != EPERM && err != EXDEV && err != EOPNOTSUPP && err != ENOSYS && err != EMLINK)
    io_error(io_code_from_errno(err, io_code::access_denied), bak_path);
  safe_file copy = replacement(bak_path);
  put(copy, cat.bytes.data(), cat.bytes.size());
  struct stat st;
  if (::stat(cat.file.c_str(), &st) == 0) ::chmod(copy.temp_path().c_str(), st.st_mode & 07777);
  commit(copy);
}

void warn(const std::string& text) {
  con().writeln(cp(text));
}

} // namespace

file_image::file_image(std::size_t n) : size_(n) {
  if (n == 0) return;
  void* p = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  ::madvise(p, n, MADV_HUGEPAGE); // a hint only; small pages work as well
  data_ = static_cast<std::uint8_t*>(p);
  mapped_ = n;
}

file_image::file_image(file_image&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

file_image& file_image::operator=(file_image&& other) noexcept {
  if (this != &other) {
    if (data_) ::munmap(data_, mapped_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

file_image::~file_image() {
  if (data_) ::munmap(data_, mapped_);
}

const std::uint8_t* old_catalog::element(int k) const {
  return bytes.data() + static_cast<std::size_t>(k) * status_element_size;
}

old_catalog make_catalog(std::string_view name) {
  const std::string shown = catalog_file_name(name);
  old_catalog cat;
  {
    const bin_file f = s_open(name, bin_file::mode::read);
    cat.file = f.path();
    cat.bytes = file_image(static_cast<std::size_t>(f.size()));
    // Large blocks; a file that shrinks meanwhile ends the read where it ends.
    std::size_t got = 0;
    while (got < cat.bytes.size()) {
      const std::size_t n =
          f.read_some_at(got, cat.bytes.data() + got, std::min(read_block, cat.bytes.size() - got));
      if (n == 0) break;
      got += n;
    }
    cat.bytes.shorten(got);
  }
  // A file that is no catalog is left alone, and so is the backup of the last real one.
  refuse_unless_catalog(shown, cat.bytes.data(), cat.bytes.size());
  const std::size_t whole = cat.bytes.size() / status_element_size;
  if (const std::size_t rest = cat.bytes.size() % status_element_size; rest != 0)
    warn("Warnung: " + shown + " endet mit einem unvollständigen Element (" + std::to_string(rest) +
         " Bytes); es wird nicht übernommen.");
  cat.elements = static_cast<int>(std::min<std::size_t>(whole, max_element_number + 1));
  if (whole > static_cast<std::size_t>(max_element_number) + 1)
    warn("Warnung: " + shown + " hat Elemente nach Nummer " + std::to_string(max_element_number) +
         "; sie sind nicht erreichbar und werden nicht übernommen.");

  // Chains waiting for element k are kept in bucket k (linked through wait_link), so each
  // element finds the chain it continues without a search of the chain list. A link can only
  // lead forward to a bucket not yet visited, so every element is looked at exactly once,
  // whatever the links say.
  std::vector<int> bucket(static_cast<std::size_t>(cat.elements), -1);
  std::vector<int> wait_link;
  auto wait_for = [&](int chain, int target, int k) {
    if (target > k && target < cat.elements) {
      wait_link[static_cast<std::size_t>(chain)] = bucket[static_cast<std::size_t>(target)];
      bucket[static_cast<std::size_t>(target)] = chain;
    }
  };
  for (int k = 1; k < cat.elements; ++k) {
    const std::uint8_t* e = cat.element(k);
    const int vor = get_int16(e);
    const int next = get_int16(e + 2);
    const std::uint8_t* info = e + status_info_offset;
    const std::uint64_t key = schlag_key(info);
    if (vor == no_link) {
      const int chain = static_cast<int>(cat.chains.size());
      cat.chains.push_back({decode_schlag(info), key, next, {k}});
      wait_link.push_back(-1);
      wait_for(chain, next, k);
      continue;
    }
    // The first chain in list order that waits for k and has the same field.
    int found = -1;
    for (int c = bucket[static_cast<std::size_t>(k)]; c >= 0;
         c = wait_link[static_cast<std::size_t>(c)])
      if (cat.chains[static_cast<std::size_t>(c)].schlag_key == key && (found < 0 || c < found))
        found = c;
    if (found < 0) continue; // continues no known chain: dropped
    si& chain = cat.chains[static_cast<std::size_t>(found)];
    chain.p_srec.push_back(k);
    chain.nextrec = next;
    wait_for(found, next, k);
  }
  return cat;
}

std::vector<bool> satz_eindeutig(const std::vector<si>& chains) {
  std::vector<bool> last(chains.size(), false);
  std::unordered_set<std::uint64_t> seen;
  for (std::size_t i = chains.size(); i-- > 0;)
    last[i] = seen.insert(chains[i].schlag_key).second;
  return last;
}

int write_catalog(const old_catalog& cat, safe_file& stc, safe_file& list_file) {
  std::string list;
  constexpr std::size_t block_limit =
      static_cast<std::size_t>(write_block_elements) * status_element_size;
  std::vector<std::uint8_t> block;
  block.reserve(block_limit);
  auto flush = [&] {
    put(stc, block.data(), block.size());
    block.clear();
  };
  // Element 0 holds no status.
  block.resize(status_element_size, 0);
  const std::vector<bool> last = satz_eindeutig(cat.chains);
  int n = 0;
  for (std::size_t c = 0; c < cat.chains.size(); ++c) {
    if (!last[c]) continue;
    const si& chain = cat.chains[c];
    list += pad_left(chain.schlag, 6) + "," + format_int(n + 1, 4) + ",";
    int prev = no_link;
    for (std::size_t i = 0; i < chain.p_srec.size(); ++i) {
      ++n;
      const std::size_t at = block.size();
      block.resize(at + status_element_size);
      std::uint8_t* e = block.data() + at;
      put_int16(e, prev);
      put_int16(e + 2, i + 1 < chain.p_srec.size() ? n + 1 : no_link);
      std::memcpy(e + status_info_offset, cat.element(chain.p_srec[i]) + status_info_offset,
                  statrec_size);
      prev = n;
      if (block.size() >= block_limit) flush();
    }
    list += format_int(prev, 4) + "\r\n";
  }
  if (!block.empty()) flush();
  put(list_file, list.data(), list.size());
  // Both files are on the disk before either is moved into place.
  if (!stc.finish()) io_error(stc.error_code(), stc.target());
  if (!list_file.finish()) io_error(list_file.error_code(), list_file.target());
  return n;
}

bool suche(std::string_view name) {
  return can_open_for_reading(name);
}

int run(const std::vector<std::string>& args) {
  // PACKCAT's edition of the error table holds for this run only.
  const run_scope scope;
  set_halt_edition(halt_edition::packcat);
  con().clrscr();
  std::string name;
  if (!args.empty()) {
    name = args[0];
  } else {
    con().write(cp("Name des Statuskatalogs :"));
    name = trim(to_utf8(con().read_line()));
  }
  const std::string stc_name = stem_of(name) + ".stc";

  // The old catalog stays in place until the new one is complete on the disk: at every moment
  // <name>.stc holds either the old or the whole new catalog.
  // No append of a parallel STARTGEN may fall between reading the catalog and replacing it:
  // the catalog lock is held until the new catalog is in place.
  int lock_code = 0;
  const std::optional<file_lock> lock = file_lock::acquire(
      resolve_path(catalog_file_name(stc_name)), file_lock::missing::fail, &lock_code);
  // A missing catalog (or a folder in its place) is reported by make_catalog in its words; a
  // file that is there but takes no lock (a file system without locks) is not compacted under
  // appends it cannot keep out.
  std::error_code ec;
  if (!lock && std::filesystem::is_regular_file(resolve_path(catalog_file_name(stc_name)), ec))
    io_error(lock_code, catalog_file_name(stc_name));
  const old_catalog cat = make_catalog(stc_name);
  const std::string list_path = resolve_path(list_name);
  safe_file new_stc = replacement(cat.file);
  safe_file new_list = replacement(list_path);
  const int after = write_catalog(cat, new_stc, new_list);

  // The backup takes the catalog's own name as it stands in the folder, whatever case was typed.
  const std::string bak_name = stem_of(cat.file) + ".bak";
  const std::string bak_path = resolve_path(bak_name);
  if (suche(bak_name) && ::unlink(bak_path.c_str()) != 0)
    io_error(io_code_from_errno(errno, io_code::access_denied), bak_path);
  keep_as_backup(cat, bak_path);
  // Both renames first, then each folder once: a folder sync costs as much as a file's.
  commit(new_stc, safe_file::folder_sync::by_caller);
  commit(new_list, safe_file::folder_sync::by_caller);
  safe_file::sync_folders_of({cat.file, list_path});
  const int before = std::max(cat.elements - 1, 0); // element 0 holds no status
  con().report(cp("PACKCAT: ") + stc_name + cp(" von ") + std::to_string(before) + cp(" auf ") +
               std::to_string(after) + cp(" Status verdichtet"));
  return 0;
}

} // namespace talix::packcat
