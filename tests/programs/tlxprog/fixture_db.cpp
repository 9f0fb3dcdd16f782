/*
 * Builds a small prognosis database on disk from fixed rows, so every run produces the same files.
 * build makes the SYSDAT folder and fills it through parameter_tables, then writes the field table
 * FDATEST.dbf and creates the catalog S__TEST.stc. It then appends the statuses one by one, so an
 * element's number is its position in the vector that statuses returns. All tables go through
 * db_file::create with one fixed table date. options only change the general parameter set: its
 * name, and whether it has a K_STAB column. job_file gives entries for the first five elements.
 */
#include "fixture_db.h"

#include <filesystem>

#include "cp437.h"
#include "dbase_f.h"
#include "tlxstat.h"

namespace talix::prog::fixture {

namespace {

// One table date for every file, so rebuilt tables are byte for byte the same.
const table_date fixed_date{2024, 1, 15};

field_spec name_field() {
  return {"NAME", 'C', 10, 0};
}
// Width 10 with 3 decimals, which is why the values below are written as text like "0.020".
field_spec num(const char* name) {
  return {name, 'N', 10, 3};
}

void table(const std::string& path, std::vector<field_spec> fields,
           std::vector<std::vector<std::string>> rows) {
  db_file::create(path, fields, rows, fixed_date);
}

} // namespace

void parameter_tables(const std::string& dir, options opt) {
  std::vector<field_spec> general = {name_field(), num("K_AOS"), num("K_AKT"), num("CNR_OBS"),
                                     num("DISP_KF")};
  // The name field is NORM or NORMAL, so a test can build a general table whose set is not named
  // NORM.
  std::vector<std::string> norm = {opt.norm ? "NORM" : "NORMAL", "0.020", "0.001", "10.000",
                                   "0.500"};
  // The K_STAB column and its value are added together, so the row keeps one value per field.
  if (opt.k_stab) {
    general.push_back(num("K_STAB"));
    norm.push_back("0.010");
  }
  table(dir + "TLXAPARM.DBF", general, {norm});
  table(dir + "TLXPFLAN.DBF",
        {name_field(), num("VEGDAU"), num("STEIL"), num("ART"), num("WTMAX"), num("WWG")},
        {{"W-WEIZEN", "300.000", "1.000", "1.000", "12.000", "8.000"},
         {"RAPS", "320.000", "1.000", "2.000", "15.000", "10.000"}});
  table(dir + "TLXOPSPA.DBF", {name_field(), num("K"), num("ETA"), num("CNR")},
        {{"STROH", "0.050", "0.300", "80.000"}, {"GUELLE", "0.200", "0.200", "8.000"}});
  table(dir + "TLXAGCHM.DBF", {name_field(), num("KOC")}, {{"MITTEL", "1.000"}});

  // The name field plus the 15 numeric fields listed below makes 16 columns, and every row below
  // has 16 values.
  std::vector<field_spec> hrzn = {name_field()};
  for (const char* f : {"KRUME", "NIN0", "K_NIN", "FKAP", "K_FKAP", "PWP", "K_PWP", "TSD", "K_TSD",
                        "TRD", "K_TRD", "HKAP", "FAT", "LAMBDA", "CT"})
    hrzn.push_back(num(f));
  table(
      dir + "tlxhrzn.dbf", hrzn,
      {{"AP", "1", "10", "2", "36", "2", "12", "0.5", "2.6", "-0.02", "1.45", "-0.05", "1", "15",
        "0.3", "1.2"},
       {"BV", "0", "5", "1", "30", "0", "10", "0", "2.65", "0", "1.55", "0", "1", "12", "0.25",
        "0.4"},
       {"C", "0", "2", "0.5", "25", "0", "8", "0", "2.65", "0", "1.6", "0", "1", "8", "0.4", "0.1"},
       // a topsoil whose physics does not depend on its carbon
       {"APK0", "1", "10", "2", "33", "0", "11", "0", "2.6", "0", "1.5", "0", "1", "14", "0.35",
        "1.1"}});
  // HANZ is the horizon count, and HRZ1 to HRZ3 name rows of tlxhrzn.dbf. KURZ uses only two
  // horizons and leaves HRZ3 empty. BAD names XX, which tlxhrzn.dbf does not have.
  table(dir + "tlxprfl.dbf",
        {name_field(),
         num("HANZ"),
         num("H1"),
         num("H2"),
         num("H3"),
         {"HRZ1", 'C', 10, 0},
         {"HRZ2", 'C', 10, 0},
         {"HRZ3", 'C', 10, 0},
         num("DR_DEPTH"),
         num("DR_EFFCT")},
        {{"LS1", "3", "3", "7", "12", "AP", "BV", "C", "0", "0"},
         {"TIEF", "3", "3", "9", "20", "AP", "BV", "C", "0", "0"},
         {"KURZ", "2", "3", "7", "0", "APK0", "C", "", "0", "0"},
         {"BAD", "1", "5", "0", "0", "XX", "", "", "0", "0"}});
}

namespace {

// SNR runs 1 to 9, one record per catalog element. Record 5 carries the oversized IMMISSION
// 999999.0, which fits the 9-wide field with its one decimal. Record 9 leaves IMMISSION blank.
void fda(const std::string& path) {
  table(path, {{"SNR", 'N', 4, 0}, {"UTLG", 'N', 2, 0}, {"IMMISSION", 'N', 9, 1}},
        {{"1", "0", "30.0"},
         {"2", "0", "25.0"},
         {"3", "0", "20.0"},
         {"4", "0", "15.0"},
         {"5", "0", "999999.0"},
         {"6", "0", "20.0"},
         {"7", "0", "20.0"},
         {"8", "0", "20.0"},
         {"9", "0", ""}});
}

// The layer arrays are filled from index 1, so index 0 keeps its default. nin and bofeu get 12
// layers and amn gets 6. ops[1] gives the status one fraction.
statrec base(const char* schlag, int tag) {
  statrec s;
  s.schlag = schlag;
  s.tag = static_cast<std::int16_t>(tag);
  s.jahr = 2024;
  s.aos = {0, 500, 500, 400, 0, 0, 0};
  s.sos = {0, 5000, 5000, 4500, 0, 0, 0};
  const double nin[] = {25, 20, 15, 10, 8, 6, 5, 4, 3, 2, 2, 1};
  const double amn[] = {5, 3, 2, 1, 1, 0.5};
  const double bofeu[] = {32, 30, 29, 28, 27, 27, 26, 24, 24, 23, 23, 23};
  for (int i = 0; i < 12; ++i)
    s.nin[i + 1] = nin[i], s.bofeu[i + 1] = bofeu[i];
  for (int i = 0; i < 6; ++i)
    s.amn[i + 1] = amn[i];
  s.ops[1] = {{0, 300, 200, 100, 0, 0, 0}, 1};
  return s;
}

// pnr selects the plant set. TLXPFLAN.DBF has only two rows, so pnr 9 matches none.
statrec with_crop(statrec s, int pnr, double nvirt, double kumpflent) {
  s.pnr = static_cast<std::int16_t>(pnr);
  s.nvirt = nvirt;
  s.kumpflent = kumpflent;
  s.vegend = 200;
  s.wutief = 3;
  return s;
}

// The push order fixes the element numbers: ___10 is element 1 and ___90 is element 9.
std::vector<statrec> statuses() {
  std::vector<statrec> v;
  v.push_back(with_crop(base("___10", 90), 1, 250, 20));

  statrec rich = with_crop(base("___20", 90), 1, 150, 35);
  for (int i = 1; i <= 6; ++i)
    rich.nin[i] += 20;
  v.push_back(rich);

  statrec rest = with_crop(base("___30", 100), 2, 120, 10);
  rest.besruh = true;
  v.push_back(rest);

  // Both arrays are cleared before the 7 new layers go in, so no layer from base stays behind
  // beyond layer 7.
  statrec bare = base("___40", 320);
  const double nin[] = {30, 20, 15, 10, 8, 6, 4};
  const double bofeu[] = {34, 33, 32, 26, 25, 25, 24};
  bare.nin = {};
  bare.bofeu = {};
  for (int i = 0; i < 7; ++i)
    bare.nin[i + 1] = nin[i], bare.bofeu[i + 1] = bofeu[i];
  // A second fraction, set 2, is added beside the one from base, giving this status two fractions.
  bare.ops[2] = {{0, 40, 20, 0, 0, 0, 0}, 2};
  v.push_back(bare);

  // Day 320 with vegend 0 and a deeper wutief of 5.
  statrec late = with_crop(base("___50", 320), 1, 200, 180);
  late.wutief = 5;
  late.vegend = 0;
  v.push_back(late);

  v.push_back(with_crop(base("___60", 90), 9, 200, 0));
  statrec resting = with_crop(base("___70", 90), 9, 200, 0);
  resting.besruh = true;
  v.push_back(resting);
  statrec ops = base("___80", 90);
  // This fraction names OPS set 9, and TLXOPSPA.DBF has only two rows.
  ops.ops[2] = {{0, 10, 0, 0, 0, 0, 0}, 9};
  v.push_back(ops);
  v.push_back(base("___90", 90));
  return v;
}

} // namespace

void build(const std::string& dir, options opt) {
  std::filesystem::create_directories(dir + "/SYSDAT");
  parameter_tables(dir + "/SYSDAT/", opt);
  fda(dir + "/FDATEST.dbf");
  const std::string catalog = dir + "/S__TEST.stc";
  // The catalog is created first, so every status is written into a new, empty catalog.
  create(catalog);
  for (const statrec& s : statuses()) {
    int n = 0;
    status_schreiben(catalog, s, n);
  }
}

// Each line is an entry for elements 1 to 5 ending in CR LF. ___40 uses profile KURZ, and ___50
// has the very large last number 123456.7.
std::string job_file() {
  return "___10 LS1 TEST 1 0.12 5 -1.2 Weizenfeld 30\r\n"
         "___20 LS1 TEST 2 0.12 5 -1.2 Gerstenfeld 20\r\n"
         "___30 LS1 TEST 3 0.1 4 -1.2 " +
         cp("Rübenfeld") +
         " 25\r\n"
         "___40 KURZ TEST 4 0.1 4 -1.2 Brache 0\r\n"
         "___50 LS1 TEST 5 0.12 5 -1.2 Spaetfeld 123456.7\r\n";
}

} // namespace talix::prog::fixture
