#include "tlxstat.h"

#include <algorithm>
#include <unordered_map>

#include "console.h"
#include "cp437.h"
#include "dospath.h"
#include "gtools.h"
#include "numtext.h"
#include "process.h"
#include "real6.h"

namespace talix {

namespace {

// The record layout, once: every field with its offset. The encoder and the decoder both walk
// it, so the two cannot drift apart.
template <class Rec, class Io> void statrec_fields(Rec& s, Io& io) {
  io.i16(0, s.tag);
  io.i16(2, s.jahr);
  io.text(statrec_schlag_offset, s.schlag);
  io.r6(11, s.snow);
  io.r6(17, s.speisch);
  io.r6(23, s.szep);
  for (int i = 1; i <= layer_count; ++i) {
    io.r6(29 + 6 * (i - 1), s.botem[i]);
    io.r6(149 + 6 * (i - 1), s.bofeu[i]);
    io.r6(269 + 6 * (i - 1), s.nin[i]);
    io.r6(389 + 6 * (i - 1), s.amn[i]);
  }
  io.r6(509, s.nobfl);
  for (int i = 1; i <= 6; ++i) {
    io.r6(515 + 6 * (i - 1), s.aos[i]);
    io.r6(551 + 6 * (i - 1), s.sos[i]);
  }
  // Each fraction: carbon of layers 1..6, then the parameter record number (38 bytes).
  for (int f = 1; f <= ops_fraction_count; ++f) {
    const int base = 587 + 38 * (f - 1);
    for (int i = 1; i <= 6; ++i)
      io.r6(base + 6 * (i - 1), s.ops[f].c[i]);
    io.i16(base + 36, s.ops[f].nr);
  }
  io.i16(815, s.pnr);
  io.i16(817, s.veganf);
  io.i16(819, s.vegend);
  io.i16(821, s.tempanf);
  io.i16(823, s.dbgmax);
  io.i16(825, s.matanf);
  io.r6(827, s.apool);
  io.r6(833, s.nvirt);
  io.r6(839, s.maxpflent);
  io.r6(845, s.kumpflent);
  io.flag(851, s.legans);
  io.r6(852, s.mtna);
  io.r6(858, s.wutief);
  io.r6(864, s.bedgrd);
  io.r6(870, s.bestho);
  io.flag(876, s.besruh);
  io.i16(877, s.forts);
  io.i16(879, s.pic_point);
}

struct encoder {
  std::uint8_t* out;
  void i16(int off, std::int16_t v) { put_int16(out + off, v); }
  void r6(int off, double v) {
    const real6_bytes b = encode_real6(v);
    std::copy(b.begin(), b.end(), out + off);
  }
  void flag(int off, bool v) { out[off] = v ? 1 : 0; }
  void text(int off, const std::string& v) {
    const auto n = std::min<std::size_t>(v.size(), schlag_length);
    out[off] = static_cast<std::uint8_t>(n);
    std::fill(out + off + 1, out + off + 1 + schlag_length, std::uint8_t{0});
    std::copy_n(v.begin(), n, out + off + 1);
  }
};

struct decoder {
  const std::uint8_t* in;
  void i16(int off, std::int16_t& v) { v = get_int16(in + off); }
  void r6(int off, double& v) { v = decode_real6(in + off); }
  void flag(int off, bool& v) { v = in[off] != 0; }
  void text(int off, std::string& v) {
    const int n = std::min<int>(in[off], schlag_length);
    v.assign(reinterpret_cast<const char*>(in + off + 1), static_cast<std::size_t>(n));
  }
};

// Shows the three lines of an element access beyond the catalog and stops with error 15. The
// catalog is named as the caller gave it (TLXPROG gives <path>S__<db>, without extension).
[[noreturn]] void element_out_of_range(std::string_view name, int count, int nr) {
  const failure_output failing;
  con().writeln(cp("Statusdatei " + std::string(name) + " enthält nur " + format_int(count - 1, 4) +
                   " Sätze !"));
  con().writeln(cp(" Zugriff auf Satz " + format_int(nr, 4) + " nicht möglich"));
  con().writeln(cp(" ! Abbruch unvermeidbar !"));
  _halt(15);
}

struct raw_element {
  std::array<std::uint8_t, status_element_size> bytes{};
  int vor() const { return get_int16(bytes.data()); }
  int next() const { return get_int16(bytes.data() + 2); }
  const std::uint8_t* info() const { return bytes.data() + status_info_offset; }
};

raw_element read_element(const bin_file& f, int k) {
  raw_element e;
  f.read_at(static_cast<std::uint64_t>(k) * status_element_size, e.bytes.data(), e.bytes.size());
  return e;
}

} // namespace

void encode_statrec(const statrec& s, std::uint8_t* out881) {
  encoder e{out881};
  statrec_fields(s, e);
}

statrec decode_statrec(const std::uint8_t* in881) {
  statrec s;
  decoder d{in881};
  statrec_fields(s, d);
  return s;
}

void encode_status(const status_element& e, std::uint8_t* out885) {
  put_int16(out885, e.vor);
  put_int16(out885 + 2, e.next);
  encode_statrec(e.info, out885 + status_info_offset);
}

status_element decode_status(const std::uint8_t* in885) {
  status_element e;
  e.vor = get_int16(in885);
  e.next = get_int16(in885 + 2);
  e.info = decode_statrec(in885 + status_info_offset);
  return e;
}

std::string decode_schlag(const std::uint8_t* in881) {
  std::string s;
  decoder{in881}.text(statrec_schlag_offset, s);
  return s;
}

std::string catalog_file_name(std::string_view name) {
  const auto sep = name.find_last_of("/\\:");
  const auto last = sep == std::string_view::npos ? name : name.substr(sep + 1);
  std::string out(name);
  if (last.find('.') == std::string_view::npos) out += ".stc";
  return out;
}

bin_file s_open(std::string_view name, bin_file::mode m) {
  const std::string file = catalog_file_name(name);
  if (auto f = bin_file::open(resolve_path(file), m)) return std::move(*f);
  const failure_output failing;
  con().writeln(cp("Statusdatei " + file + " nicht gefunden "));
  con().writeln(cp(" ! Abbruch unvermeidbar !"));
  _halt(1);
}

int element_count(const bin_file& f) {
  return static_cast<int>(std::min<std::uint64_t>(f.size() / status_element_size, INT32_MAX));
}

std::string catalog_fault(const std::uint8_t* bytes, std::uint64_t size) {
  if (size < status_element_size) return "kürzer als ein Element";
  const int n = static_cast<int>(
      std::min<std::uint64_t>(size / status_element_size, max_element_number + std::uint64_t{1}));
  bool some_link_possible = false;
  for (int k = 1; k < n; ++k) {
    const std::uint8_t* e = bytes + static_cast<std::size_t>(k) * status_element_size;
    const int length = e[status_info_offset + statrec_schlag_offset];
    if (length > schlag_length)
      return "Element " + std::to_string(k) + " hat eine Schlaglänge von " +
             std::to_string(length) + " Zeichen";
    const int vor = get_int16(e);
    const int next = get_int16(e + 2);
    if ((vor == no_link || (vor >= 1 && vor < k)) && (next == no_link || (next > k && next < n)))
      some_link_possible = true;
  }
  if (n > 1 && !some_link_possible) return "keine mögliche Verkettung";
  return "";
}

void refuse_unless_catalog(std::string_view file, const std::uint8_t* bytes, std::uint64_t size) {
  const std::string fault = catalog_fault(bytes, size);
  if (fault.empty()) return;
  const failure_output failing;
  con().writeln(cp(std::string(file) + " ist kein Statuskatalog (" + fault + ")"));
  con().writeln(cp(" ! Abbruch unvermeidbar !"));
  _halt(15);
}

void check_catalog(std::string_view name) {
  const bin_file f = s_open(name, bin_file::mode::read);
  // Whole elements up to the last number that can be linked are all the check looks at.
  const std::uint64_t size = std::min<std::uint64_t>(
      f.size(), std::uint64_t{max_element_number + 1} * status_element_size);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::size_t n = f.read_some_at(got, bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  refuse_unless_catalog(catalog_file_name(name), bytes.data(), got);
}

void create(std::string_view name) {
  const std::string path = resolve_path(name);
  int code = 0;
  auto f = bin_file::open(path, bin_file::mode::create, &code);
  if (!f) io_error(code, path);
  const std::array<std::uint8_t, status_element_size> element0{};
  f->write_at(0, element0.data(), element0.size());
}

void status_schreiben(std::string_view name, const statrec& s, int& n) {
  bin_file f = s_open(name);
  int l = element_count(f);
  // Some bytes, but not even element 0: another file under the catalog's name, which the
  // append would overwrite.
  if (l == 0 && f.size() > 0) refuse_unless_catalog(catalog_file_name(name), nullptr, f.size());
  // A file without element 0 (emptied by some accident) gets it back, so statuses keep their
  // numbers from 1 on.
  if (l == 0) {
    const std::array<std::uint8_t, status_element_size> element0{};
    f.write_whole_at(0, element0.data(), element0.size());
    l = 1;
  }
  // Check everything before the first write, so a refused append leaves the file as it was.
  if (l > max_element_number) {
    const failure_output failing;
    con().writeln(cp("Statusdatei " + std::string(name) + " ist voll (" +
                     std::to_string(max_element_number) + " Sätze)"));
    con().writeln(cp(" ! Abbruch unvermeidbar !"));
    _halt(15);
  }
  raw_element predecessor;
  if (n > 0) {
    if (n >= l) element_out_of_range(name, l, n);
    predecessor = read_element(f, n);
  }
  status_element e;
  e.vor = static_cast<std::int16_t>(n > 0 ? n : no_link);
  e.next = no_link;
  e.info = s;
  std::array<std::uint8_t, status_element_size> bytes{};
  encode_status(e, bytes.data());
  // The new element goes first, the link to it second: a stop in between leaves a complete
  // chain and one element that continues nothing. Each is one write that a full disk leaves
  // undone rather than cut, so the catalog never ends in a piece of an element.
  f.write_whole_at(static_cast<std::uint64_t>(l) * status_element_size, bytes.data(), bytes.size());
  if (n > 0) {
    put_int16(predecessor.bytes.data() + 2, l);
    f.write_whole_at(static_cast<std::uint64_t>(n) * status_element_size, predecessor.bytes.data(),
                     predecessor.bytes.size());
  }
  n = l;
}

status_element status_lesen(std::string_view name, int nr) {
  bin_file f = s_open(name, bin_file::mode::read);
  const int l = element_count(f);
  if (nr < 0 || l - 1 < nr) element_out_of_range(name, l, nr);
  const raw_element e = read_element(f, nr);
  return decode_status(e.bytes.data());
}

std::vector<dirrec> get_cat_dir(std::string_view datei) {
  bin_file f = s_open(datei, bin_file::mode::read);
  const int l = element_count(f);
  std::vector<dirrec> list;
  // The first entry of each field, so a continuation is found without searching the list.
  std::unordered_map<std::string, std::size_t> first_of_field;
  constexpr int block_elements = 1024;
  std::vector<std::uint8_t> block(static_cast<std::size_t>(std::clamp(l - 1, 0, block_elements)) *
                                  status_element_size);
  // One pass over the elements in large blocks; a link can only move an entry forward, so
  // links in a loop or out of the file cannot hold the pass up.
  for (int first = 1; first < l; first += block_elements) {
    const int count = std::min(block_elements, l - first);
    f.read_at(static_cast<std::uint64_t>(first) * status_element_size, block.data(),
              static_cast<std::size_t>(count) * status_element_size);
    for (int i = 0; i < count; ++i) {
      const int k = first + i;
      const std::uint8_t* e = block.data() + static_cast<std::size_t>(i) * status_element_size;
      const int vor = get_int16(e);
      const int next = get_int16(e + 2);
      std::string schlag = decode_schlag(e + status_info_offset);
      if (vor == no_link) {
        first_of_field.try_emplace(schlag, list.size());
        list.push_back({std::move(schlag), 1, next});
      } else if (auto it = first_of_field.find(schlag); it != first_of_field.end()) {
        dirrec& d = list[it->second];
        if (d.nextrec == k) {
          ++d.records;
          d.nextrec = next;
        }
      }
    }
  }
  return list;
}

} // namespace talix
