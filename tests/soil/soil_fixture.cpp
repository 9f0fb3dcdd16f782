/*
 * Builds and reads back the dBASE-style tables that the soil tests use. A soil_db collects records
 * of agricultural parameters, crops, operations, horizons, profiles and fields. write turns them
 * into tables under a sysdat folder plus one FDA field table, and default_db fills a small
 * standard set. read_table and field_text give tables back as trimmed strings, num formats values
 * as the tables store them, expect_r6 compares with a relative tolerance, and wmz_by_table
 * computes expected values by table interpolation.
 */
#include "soil_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "numtext.h"

namespace talix::test {

std::string num(double value, int decimals) {
  return format_fixed(value, 0, decimals);
}

// Interpolates linearly in fat between the rows of fattab. Each row is a linear function of ltem
// and nied, with nied clamped to 450–700. Example: fat 10 lies between 8 and 11.5, so t = 2/3.5 ≈
// 0.571 and the result mixes rows 1 and 2. Fat at or below 6 uses row 0, and fat above 44 uses row
// 6.
double wmz_by_table(double fat, double nied, double ltem) {
  const double fattab[] = {6, 8, 11.5, 15, 22, 32, 44};
  const double a[] = {3.3541, 3.1825, 3.0629, 2.1824, 2.1698, 2.0054, 1.8676};
  const double b[] = {0.015698, 0.01325, 0.003204, -0.009797, -0.02726, -0.03232, -0.03178};
  const double c[] = {9.087, 10.2234, 14.5547, 23.0218, 23.6263, 22.9473, 22.93};
  nied = std::clamp(nied, 450.0, 700.0);
  auto w = [&](int k) { return a[k] * ltem + b[k] * nied + c[k]; };
  if (fat <= fattab[0]) return w(0);
  for (int k = 1; k < 7; ++k)
    if (fattab[k] >= fat) {
      const double t = (fat - fattab[k - 1]) / (fattab[k] - fattab[k - 1]);
      return (1 - t) * w(k - 1) + t * w(k);
    }
  return w(6);
}

void expect_r6(double actual, double expected, const std::string& what) {
  // The tolerance is relative (1e-11 of the expected value) when |expected| exceeds 1, and
  // absolute 1e-11 otherwise.
  EXPECT_NEAR(actual, expected, 1e-11 * std::max(1.0, std::fabs(expected))) << what;
}

table_values read_table(const std::string& table) {
  db_file t(table, table_errors::raise);
  table_values v;
  for (const strlist& f : t.fields())
    v.names.push_back(f.name);
  // Records are numbered from 1. go_to returning false ends the loop.
  for (long r = 1; t.go_to(r); ++r) {
    std::vector<std::string> row;
    for (const strlist& f : t.fields()) {
      const std::string_view stored =
          t.record().substr(static_cast<std::size_t>(f.anfang), static_cast<std::size_t>(f.laenge));
      // Trailing spaces are cut from every field, and leading spaces only from fields that are not
      // character strings. A field that is all blanks becomes an empty string.
      const auto end = stored.find_last_not_of(' ');
      const auto begin = f.typ == feldatr::Zeichenkette ? 0 : stored.find_first_not_of(' ');
      row.emplace_back(end == std::string_view::npos ? std::string_view{}
                                                     : stored.substr(begin, end + 1 - begin));
    }
    v.rows.push_back(std::move(row));
  }
  return v;
}

std::string field_text(const std::string& table, int r, const std::string& field) {
  const table_values t = read_table(table);
  for (std::size_t i = 0; i < t.names.size(); ++i)
    if (t.names[i] == field) return t.rows.at(static_cast<std::size_t>(r) - 1).at(i);
  return "<no field " + field + ">";
}

namespace {

const std::vector<std::string> horizon_names = {"KRUME", "NIN0",  "K_NIN", "FKAP",   "K_FKAP",
                                                "PWP",   "K_PWP", "TSD",   "K_TSD",  "TRD",
                                                "K_TRD", "HKAP",  "FAT",   "LAMBDA", "CT"};

} // namespace

// NAME comes first, then each horizon column in fixed order unless it is listed in
// horizon_fields_left_out. Every numeric column is 10 wide with 4 decimals.
std::vector<field_spec> soil_db::horizon_layout() const {
  std::vector<field_spec> f{{"NAME", 'C', 10, 0}};
  for (const auto& n : horizon_names) {
    bool left_out = false;
    for (const auto& l : horizon_fields_left_out)
      left_out = left_out || l == n;
    if (!left_out) f.push_back({n, 'N', 10, 4});
  }
  return f;
}

std::vector<field_spec> soil_db::default_field_layout() {
  return {{"SNR", 'N', 4, 0},      {"UTLG", 'N', 2, 0},      {"NLEVEL", 'N', 6, 2},
          {"CREP", 'N', 8, 2},     {"IMMISSION", 'N', 6, 1}, {"NIED", 'N', 6, 0},
          {"LTEM", 'N', 6, 2},     {"NFK0", 'N', 6, 1},      {"STANDORT", 'C', 10, 0},
          {"STARTDAT", 'D', 8, 0}, {"STATUSANF", 'N', 6, 0}, {"STATUSEND", 'N', 6, 0}};
}

void soil_db::write(const std::string& dir, const std::string& db) const {
  namespace fs = std::filesystem;
  fs::create_directories(fs::path(dir) / "sysdat");
  const std::string sys = (fs::path(dir) / "sysdat").string() + "/";

  std::vector<std::vector<std::string>> rows;
  for (const auto& a : aparm)
    rows.push_back({a.name, num(a.k_stab, 5), num(a.k_akt, 5), num(a.k_aos, 5), num(a.cnr_obs, 2),
                    num(a.disp_kf, 4)});
  db_file::create(sys + "TLXAPARM.DBF",
                  {{"NAME", 'C', 10, 0},
                   {"K_STAB", 'N', 10, 5},
                   {"K_AKT", 'N', 10, 5},
                   {"K_AOS", 'N', 10, 5},
                   {"CNR_OBS", 'N', 8, 2},
                   {"DISP_KF", 'N', 8, 4}},
                  rows);

  rows.clear();
  for (const auto& c : crops)
    rows.push_back({c.name, num(c.vegdau, 0), num(c.steil, 3), num(c.art, 0), num(c.wtmax, 0),
                    num(c.wwg, 1), num(c.nentzug, 0), num(c.tbasis, 1)});
  db_file::create(sys + "TLXPFLAN.DBF",
                  {{"NAME", 'C', 10, 0},
                   {"VEGDAU", 'N', 4, 0},
                   {"STEIL", 'N', 6, 3},
                   {"ART", 'N', 2, 0},
                   {"WTMAX", 'N', 3, 0},
                   {"WWG", 'N', 5, 1},
                   {"NENTZUG", 'N', 4, 0},
                   {"TBASIS", 'N', 5, 1}},
                  rows);
  rows.clear();
  for (const auto& o : ops)
    rows.push_back({o.name, num(o.k, 4), num(o.eta, 3), num(o.cnr, 1)});
  db_file::create(sys + "TLXOPSPA.DBF",
                  {{"NAME", 'C', 10, 0}, {"K", 'N', 8, 4}, {"ETA", 'N', 6, 3}, {"CNR", 'N', 6, 1}},
                  rows);
  // The agricultural-chemicals table always gets a single fixed record.
  db_file::create(sys + "TLXAGCHM.DBF", {{"NAME", 'C', 10, 0}, {"HWZ", 'N', 6, 1}},
                  {{"MITTEL", "20.0"}});

  rows.clear();
  const std::vector<field_spec> hl = horizon_layout();
  // Values are looked up by column name, so columns left out of the layout are simply not written,
  // and each row matches hl.
  for (const auto& h : horizons) {
    const std::map<std::string, double> v = {
        {"KRUME", h.krume},   {"NIN0", h.nin0},     {"K_NIN", h.k_nin}, {"FKAP", h.fkap},
        {"K_FKAP", h.k_fkap}, {"PWP", h.pwp},       {"K_PWP", h.k_pwp}, {"TSD", h.tsd},
        {"K_TSD", h.k_tsd},   {"TRD", h.trd},       {"K_TRD", h.k_trd}, {"HKAP", h.hkap},
        {"FAT", h.fat},       {"LAMBDA", h.lambda}, {"CT", h.ct}};
    std::vector<std::string> row{h.name};
    for (std::size_t i = 1; i < hl.size(); ++i)
      row.push_back(num(v.at(hl[i].name), 4));
    rows.push_back(row);
  }
  db_file::create(sys + "tlxhrzn.dbf", hl, rows);

  std::vector<field_spec> pl{{"NAME", 'C', 10, 0}, {"HANZ", 'N', 3, 0}};
  // At least one H column is made, even with no profiles. There are as many H columns as the
  // longest profile has depths, and always 9 HRZ columns.
  std::size_t max_h = 1;
  for (const auto& p : profiles)
    max_h = std::max(max_h, p.h.size());
  for (std::size_t k = 1; k <= max_h; ++k)
    pl.push_back({std::string("H").append(std::to_string(k)), 'N', 6, 0});
  for (int k = 1; k <= 9; ++k)
    pl.push_back({std::string("HRZ").append(std::to_string(k)), 'C', 10, 0});
  pl.push_back({"DR_DEPTH", 'N', 3, 0});
  pl.push_back({"DR_EFFCT", 'N', 6, 3});
  rows.clear();
  for (const auto& p : profiles) {
    std::vector<std::string> row{p.name,
                                 num(p.hanz >= 0 ? p.hanz : static_cast<int>(p.h.size()), 0)};
    for (std::size_t k = 0; k < max_h; ++k)
      row.push_back(k < p.h.size() ? num(p.h[k], 0) : "");
    for (std::size_t k = 0; k < 9; ++k)
      row.push_back(k < p.hrz.size() ? p.hrz[k] : "");
    row.push_back(num(p.dr_depth, 0));
    row.push_back(num(p.dr_effct, 3));
    rows.push_back(row);
  }
  db_file::create(sys + "tlxprfl.dbf", pl, rows);

  rows.clear();
  for (const auto& f : fields) {
    std::vector<std::string> row;
    // Columns start from the extra values, and the named members overwrite any extra with the same
    // key. A column of field_layout with no value is left blank.
    std::map<std::string, std::string> v = f.extra;
    v["SNR"] = num(f.snr, 0);
    v["UTLG"] = num(f.utlg, 0);
    v["NLEVEL"] = f.nlevel;
    v["CREP"] = f.crep;
    v["IMMISSION"] = f.immission;
    v["NIED"] = f.nied;
    v["LTEM"] = f.ltem;
    v["NFK0"] = f.nfk0;
    v["STANDORT"] = f.standort;
    v["STARTDAT"] = f.startdat;
    for (const auto& col : field_layout)
      row.push_back(v.count(col.name) ? v[col.name] : "");
    rows.push_back(row);
  }
  // The field table sits in dir itself, not in sysdat, and its name carries db.
  db_file::create((fs::path(dir) / ("FDA" + db + ".DBF")).string(), field_layout, rows);
}

soil_db default_db() {
  soil_db db;
  // The first record is not the general set: the prognosis reads DISP_KF from record 1.
  db.aparm = {{"ALT", 0.002, 0.001, 0.05, 8.0, 0.25}, {"NORM", 0.006, 0.002, 0.08, 10.0, 0.4}};
  db.horizons = {
      // name krume nin0 k_nin fkap k_fkap pwp k_pwp tsd k_tsd trd k_trd hkap fat lambda ct
      {"AP", 1, 12.0, 4.0, 36.0, 2.0, 12.0, 1.0, 2.60, -0.02, 1.45, -0.08, 0.9, 14.0, 0.35, 1.2},
      {"BV", 0, 6.0, 2.0, 34.0, 1.5, 14.0, 0.8, 2.65, -0.01, 1.55, -0.05, 0.8, 18.0, 0.30, 0.4},
      {"C", 0, 3.0, 1.0, 30.0, 1.0, 10.0, 0.5, 2.65, 0.0, 1.60, -0.03, 0.7, 12.0, 0.25, 0.1},
  };
  // TIEF has a drain at depth 9 with effect 0.4, while the others have none.
  db.profiles = {
      {"LOESS", {3, 8, 12}, {"AP", "BV", "C"}, 0, 0.0},
      {"TIEF", {3, 25}, {"AP", "C"}, 9, 0.4},
      {"SAND", {1, 2}, {"AP", "C"}, 0, 0.0},
  };
  db.fields = {
      {1, 0, "2.00", "1.50", "20.0", "650", "8.50", "80.0", "LOESS", "20230901", {}},
      {2, 0, "3.00", "2.00", "25.0", "550", "9.00", "60.0", "TIEF", "20230101", {}},
      {12, 3, "1.00", "1.00", "15.0", "700", "7.50", "100.0", "SAND", "20231015", {}},
  };
  db.crops = {{"WW", 275, 0.045, 1, 12, 9, 210, 0.5}, {"RAPS", 310, 0.04, 2, 15, 7, 220, 3.0}};
  db.ops = {{"STROH", 0.03, 0.3, 80}, {"GUELLE", 0.15, 0.2, 8}};
  return db;
}

} // namespace talix::test
