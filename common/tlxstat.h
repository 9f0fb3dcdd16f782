#pragma once
// The status record (state of one field on one day) and the status catalog file S__<db>.stc: a
// flat sequence of 885-byte elements whose statuses form chains, one chain per run of STARTGEN,
// linked forward and backward by element numbers.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "binfile.h"

namespace talix {

constexpr int layer_count = 20;
constexpr int ops_fraction_count = 6;
constexpr int statrec_size = 881;
constexpr int status_element_size = 885;
// Where the status lies inside an element, after the two chain links.
constexpr int status_info_offset = 4;
// Element numbers are 16-bit in the file, so no element beyond this one can be linked.
constexpr int max_element_number = 32767;
// The link value for "no previous" / "no following" element.
constexpr int no_link = -1;
// The field identifier: a length byte at this offset of the status, then at most 6 characters.
constexpr int statrec_schlag_offset = 4;
constexpr int schlag_length = 6;

// Arrays are indexed from 1 like the layers; element 0 is unused.
template <int N> using layers = std::array<double, N + 1>;

struct opstyp {
  layers<6> c{};       // carbon of the fraction in layers 1..6 [kg C/ha]
  std::int16_t nr = 0; // record of the fraction's parameter set in the OPS table
};

// Numbers are held as double and rounded to real6 when stored. Layers are 10 cm thick. Fields
// without a unit are model or crop state that the simulation model keeps and this system only
// carries.
struct statrec {
  std::int16_t tag = 0;  // day of the year; 0 = 31 December of the year before
  std::int16_t jahr = 0; // year, four digits
  std::string schlag;    // field identifier, at most 6 characters
  double snow = 0, speisch = 0, szep = 0;
  layers<layer_count> botem{}; // soil temperature per layer [°C]
  layers<layer_count> bofeu{}; // soil water per layer, in the unit of fkap and pwp [mm per layer]
  layers<layer_count> nin{};   // mineral (nitrate) nitrogen per layer [kg N/ha]
  layers<layer_count> amn{};   // ammonium nitrogen per layer [kg N/ha]
  double nobfl = 0;            // nitrogen outside the layers [kg N/ha]
  layers<6> aos{};             // soil organic carbon, active pool, layers 1..6 [kg C/ha]
  layers<6> sos{};             // soil organic carbon, stabilised pool, layers 1..6 [kg C/ha]
  std::array<opstyp, ops_fraction_count + 1> ops{}; // fresh organic matter fractions 1..6
  std::int16_t pnr = 0;    // record of the crop's parameter set; 0 = no crop
  std::int16_t veganf = 0; // day number, crop state
  std::int16_t vegend = 0; // day of the year the vegetation period ends
  std::int16_t tempanf = 0, dbgmax = 0, matanf = 0;
  double apool = 0;
  double nvirt = 0; // expected nitrogen uptake of the crop [kg N/ha]
  double maxpflent = 0;
  double kumpflent = 0; // nitrogen the crop has taken up so far [kg N/ha]
  bool legans = false;
  double mtna = 0;
  double wutief = 0; // root depth of the crop [layers]
  double bedgrd = 0, bestho = 0;
  bool besruh = false; // the crop is at rest
  std::int16_t forts = 0, pic_point = 0;
};

struct status_element {
  std::int16_t vor = no_link;  // previous element of the chain, -1 at a chain start
  std::int16_t next = no_link; // following element, -1 at a chain end
  statrec info;
};

// Field-by-field (de)serialisation at the record's offsets. A schlag longer than 6 characters is
// cut to 6 on writing; a stored length above 6 is read as 6.
void encode_statrec(const statrec& s, std::uint8_t* out881);
statrec decode_statrec(const std::uint8_t* in881);
void encode_status(const status_element& e, std::uint8_t* out885);
status_element decode_status(const std::uint8_t* in885);
// Only the field identifier of a stored status, without decoding the rest.
std::string decode_schlag(const std::uint8_t* in881);

// 16-bit little-endian integers as the catalog stores them.
inline std::int16_t get_int16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
inline void put_int16(std::uint8_t* p, int v) {
  const auto u = static_cast<std::uint16_t>(v);
  p[0] = static_cast<std::uint8_t>(u & 0xFF);
  p[1] = static_cast<std::uint8_t>(u >> 8);
}

struct dirrec {
  std::string schlag;
  int records = 0;
  int nextrec = no_link;
};

// The catalog name as opened: ".stc" appended when the last component of the name has no full
// stop (so "..\DATA\S__DEMO" gets it too).
std::string catalog_file_name(std::string_view name);

// Opens the catalog (name through catalog_file_name and resolve_path). When it cannot be opened,
// shows "Statusdatei <name> nicht gefunden " and " ! Abbruch unvermeidbar !" and stops with
// numbered error 1. Readers open it with mode::read, so a write-protected catalog can be read.
bin_file s_open(std::string_view name, bin_file::mode m = bin_file::mode::read_write);
// Number of whole elements in the catalog; a cut-off last element does not count.
int element_count(const bin_file& f);

// Creates (or truncates) the catalog `name` (used as given) with its element 0 (zero bytes).
void create(std::string_view name);
// Appends s; when n > 0 the new element continues the chain ending at element n. n becomes the
// new element's number. A predecessor beyond the end, or a catalog that already holds element
// 32767, stops with numbered error 15 before anything is written.
void status_schreiben(std::string_view name, const statrec& s, int& n);
// Reads element nr: the status with its links to the previous and the following element of its
// chain. Numbered error 15 when it lies beyond the end (or below 0).
status_element status_lesen(std::string_view name, int nr);
// The chains of the catalog in the order of their starts.
std::vector<dirrec> get_cat_dir(std::string_view datei);

} // namespace talix
