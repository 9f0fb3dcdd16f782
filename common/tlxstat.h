#pragma once
// The status record (state of one field on one day) and the status catalog file S__<db>.stc: a
// flat sequence of 885-byte elements whose statuses form chains, one chain per run of STARTGEN,
// linked forward and backward by element numbers.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace talix {

constexpr int layer_count = 20;
constexpr int ops_fraction_count = 6;
constexpr int statrec_size = 881;
constexpr int status_element_size = 885;

// Arrays are indexed from 1 like the layers; element 0 is unused.
template <int N> using layers = std::array<double, N + 1>;

struct opstyp {
  layers<6> c{}; // carbon of the fraction in layers 1..6, kg/ha
  std::int16_t nr = 0; // record of the fraction's parameter set in the OPS table
};

// Numbers are held as double and rounded to real6 when stored.
struct statrec {
  std::int16_t tag = 0;  // day of the year; 0 = 31 December of the year before
  std::int16_t jahr = 0;
  std::string schlag;    // field identifier, at most 6 characters
  double snow = 0, speisch = 0, szep = 0;
  layers<layer_count> botem{}, bofeu{}, nin{}, amn{};
  double nobfl = 0;
  layers<6> aos{}, sos{};
  std::array<opstyp, ops_fraction_count + 1> ops{}; // 1..6
  std::int16_t pnr = 0, veganf = 0, vegend = 0, tempanf = 0, dbgmax = 0, matanf = 0;
  double apool = 0, nvirt = 0, maxpflent = 0, kumpflent = 0;
  bool legans = false;
  double mtna = 0, wutief = 0, bedgrd = 0, bestho = 0;
  bool besruh = false;
  std::int16_t forts = 0, pic_point = 0;
};

struct status_element {
  std::int16_t vor = -1;  // previous element of the chain, -1 at a chain start
  std::int16_t next = -1; // following element, -1 at a chain end
  statrec info;
};

// Field-by-field (de)serialisation at the record's offsets.
void encode_statrec(const statrec& s, std::uint8_t* out881);
statrec decode_statrec(const std::uint8_t* in881);
void encode_status(const status_element& e, std::uint8_t* out885);
status_element decode_status(const std::uint8_t* in885);

struct dirrec {
  std::string schlag;
  int records = 0;
  int nextrec = -1;
};

// The catalog name as opened: ".stc" appended when the name has no full stop.
std::string catalog_file_name(std::string_view name);

// Creates (or truncates) the catalog with its element 0.
void create(std::string_view name);
// Appends s; when n > 0 the new element continues the chain ending at element n. n becomes the
// new element's number.
void status_schreiben(std::string_view name, const statrec& s, int& n);
// Reads element nr; numbered error 15 when it lies beyond the end.
statrec status_lesen(std::string_view name, int nr);
// vor and next of the element status_lesen read last.
int satz_vor();
int satz_next();
// The chains of the catalog in the order of their starts.
std::vector<dirrec> get_cat_dir(std::string_view datei);

} // namespace talix
