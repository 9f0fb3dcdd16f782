#pragma once
// A small database for the soil, start status and stand-in tests: the general parameter table,
// the profile and horizon tables in sysdat/, and a field table, made with db_file::create from
// rows the tests may change before writing.
#include <map>
#include <string>
#include <vector>

#include "dbase_f.h"

namespace talix::test {

struct horizon_row {
  std::string name;
  double krume, nin0, k_nin, fkap, k_fkap, pwp, k_pwp, tsd, k_tsd, trd, k_trd, hkap, fat, lambda,
      ct;
};

struct profile_row {
  std::string name;
  std::vector<int> h;           // last layer of each horizon; HANZ is its size unless hanz is set
  std::vector<std::string> hrz; // type names for HRZ1.. (at most 9)
  int dr_depth = 0;
  double dr_effct = 0.0;
  int hanz = -1;
};

struct aparm_row {
  std::string name;
  double k_stab, k_akt, k_aos, cnr_obs, disp_kf;
};

struct field_row {
  int snr, utlg;
  std::string nlevel, crep, immission, nied, ltem, nfk0; // as stored, so tests can blank them
  std::string standort, startdat;
  std::map<std::string, std::string> extra; // values of further layout fields, by name
};

struct crop_row {
  std::string name;
  double vegdau, steil, art, wtmax, wwg, nentzug, tbasis;
};

struct ops_row {
  std::string name;
  double k, eta, cnr;
};

struct soil_db {
  std::vector<aparm_row> aparm;
  std::vector<horizon_row> horizons;
  std::vector<profile_row> profiles;
  std::vector<field_row> fields;
  std::vector<crop_row> crops;
  std::vector<ops_row> ops;
  // Field layouts that tests may narrow or drop (by name).
  std::vector<field_spec> horizon_layout() const;
  std::vector<field_spec> field_layout = default_field_layout();
  static std::vector<field_spec> default_field_layout();
  std::vector<std::string> horizon_fields_left_out;

  // The tables as written by write(): sysdat/TLXAPARM.DBF, TLXPFLAN.DBF, TLXOPSPA.DBF,
  // TLXAGCHM.DBF, tlxprfl.dbf, tlxhrzn.dbf, and FDA<db>.DBF.
  void write(const std::string& dir, const std::string& db = "TEST") const;
};

// Three horizon types (AP topsoil, BV, C), sites LOESS (3 horizons, 12 layers), TIEF (25 layers,
// drained) and SAND (2 layers), and three fields: ___10 on LOESS, ___20 on TIEF, 12-3 on SAND.
// Crops WW and RAPS, fresh organic matter STROH and GUELLE.
soil_db default_db();

std::string num(double value, int decimals);

// Effective mineralisation time by its class table, written out here apart from the library.
double wmz_by_table(double fat, double nied, double ltem);

// A stored value against one computed in the test: equal within the precision of the 6-byte real
// (39-bit fraction), with room for a few roundings.
void expect_r6(double actual, double expected, const std::string& what = {});

// Every record of a table, read with db_file, as the values of its fields without the blanks
// that fill them (trailing blanks of texts, blanks on both sides of the other types).
struct table_values {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;
};
table_values read_table(const std::string& table);

// The value of field `field` of record r (from 1) of a table as stored, without its padding.
std::string field_text(const std::string& table, int r, const std::string& field);

} // namespace talix::test
