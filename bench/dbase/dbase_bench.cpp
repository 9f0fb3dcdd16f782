// Scans a weather table twice over, reading every number field of every record: once with
// db_file (go_to/skip and get_real by field name) and once with shapelib
// (DBFReadDoubleAttribute by field index), alternating, and prints the time ratio.
//
//   dbase_bench [records ...]     default: 30000 1000000
#include <shapefil.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "console.h"
#include "dbase_f.h"
#include "numtext.h"

namespace {

using talix::db_file;

// One column of the generated table: its name (only the first 10 characters reach the header), its
// dBase type letter, its width in bytes and its decimals; write_weather sums the widths into the
// record length.
struct field {
  const char* name;
  char type;
  int length;
  int decimals;
};

// The weather table as the menu shell makes it, with the temperature extremes besides.
const std::vector<field> layout{{"DATUM", 'D', 8, 0}, {"TMIN", 'N', 5, 1}, {"TMAX", 'N', 5, 1},
                                {"LTEM", 'N', 5, 1},  {"NIED", 'N', 5, 1}, {"SONN", 'N', 4, 1},
                                {"GLOB", 'N', 6, 1}};

// Stores the low 16 bits of v as two bytes, low byte first; higher bits are dropped, so a 32-bit
// count needs two calls, as at offsets 4 and 6 below.
void put16(std::string& s, std::size_t at, unsigned v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}

// Writes a dBase III weather table of `records` days with repeatable made-up values.
void write_weather(const std::string& path, long records) {
  // 32 bytes of file header, 32 per field descriptor, and one terminator byte: seven fields give
  // 32 + 224 + 1 = 257.
  const std::size_t header = 32 + 32 * layout.size() + 1;
  std::string head(header, '\0');
  head[0] = 3, head[1] = 124, head[2] = 1, head[3] = 1;
  put16(head, 4, static_cast<unsigned>(records & 0xFFFF));
  put16(head, 6, static_cast<unsigned>(records >> 16));
  // One byte for the deletion flag that starts every record, plus the widths: 1 + 8 + 5 + 5 + 5 +
  // 5 + 4 + 6 = 39.
  int reclen = 1;
  for (std::size_t k = 0; k < layout.size(); ++k) {
    const std::size_t at = 32 + 32 * k;
    // The string was zero-filled, so shorter names stay NUL-padded and byte 10 of each descriptor
    // stays zero.
    std::string(layout[k].name).copy(&head[at], 10);
    head[at + 11] = layout[k].type;
    head[at + 16] = static_cast<char>(layout[k].length);
    head[at + 17] = static_cast<char>(layout[k].decimals);
    reclen += layout[k].length;
  }
  put16(head, 8, static_cast<unsigned>(header));
  put16(head, 10, static_cast<unsigned>(reclen));
  head[header - 1] = 0x0D;

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << head;
  // A fixed seed makes every run write the same table; next keeps the top 24 bits of the 32-bit
  // state and scales them into [lo, hi).
  std::uint32_t seed = 12345;
  const auto next = [&seed](double lo, double hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * (seed >> 8) / 16777216.0;
  };
  std::string record;
  for (long r = 0; r < records; ++r) {
    // The year advances every 365 records, the month is day / 31 % 12 + 1 and the day of month is
    // day % 28 + 1, so each date exists; r = 400 gives day 35 and 19510208.
    const long day = r % 365;
    char date[16];
    std::snprintf(date, sizeof date, "%04ld%02ld%02ld", 1950 + (r / 365) % 8000, day / 31 % 12 + 1,
                  day % 28 + 1);
    const double tmit = next(-10, 25);
    // A blank flag marks the record as not deleted, and each format_fixed width matches its layout
    // entry, so every record is exactly reclen bytes.
    record = ' ';
    record += date;
    record += talix::format_fixed(tmit - next(0, 8), 5, 1);
    record += talix::format_fixed(tmit + next(0, 8), 5, 1);
    record += talix::format_fixed(tmit, 5, 1);
    // On half the days precipitation is zero, and then the second next call is skipped, which
    // shifts every later value in the sequence.
    record += talix::format_fixed(next(0, 1) < 0.5 ? 0 : next(0, 40), 5, 1);
    record += talix::format_fixed(next(0, 16), 4, 1);
    record += talix::format_fixed(next(100, 3000), 6, 1);
    out << record;
  }
  // 0x1A ends the data; the stream is checked once here, after all writes.
  out << '\x1A';
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// The fields both scanners add up; DATUM is left out because it is not a number.
const std::vector<const char*> numbers{"TMIN", "TMAX", "LTEM", "NIED", "SONN", "GLOB"};

// go_to(1) positions on the first record and skip returns false past the last, so each record is
// read once; if go_to fails the sum stays 0.
double scan_db_file(const std::string& path) {
  db_file t(path);
  double sum = 0;
  if (t.go_to(1)) do
      for (const char* name : numbers)
        sum += t.get_real(name);
    while (t.skip());
  return sum;
}

// The field indices are looked up once by name, and records are counted from 0 here, unlike
// go_to(1) above.
double scan_shapelib(const std::string& path) {
  DBFHandle h = DBFOpen(path.c_str(), "rb");
  if (!h) {
    std::fprintf(stderr, "shapelib cannot open %s\n", path.c_str());
    std::exit(1);
  }
  std::vector<int> index;
  for (const char* name : numbers)
    index.push_back(DBFGetFieldIndex(h, name));
  const int n = DBFGetRecordCount(h);
  double sum = 0;
  for (int r = 0; r < n; ++r)
    for (const int k : index)
      sum += DBFReadDoubleAttribute(h, r, k);
  DBFClose(h);
  return sum;
}

// Times one call of f and stores its result in sum, so after the loop in main each sum comes from
// the last run.
template <class F> double seconds(F&& f, double& sum) {
  const auto start = std::chrono::steady_clock::now();
  sum = f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
  talix::install_virtual_console(); // a table error would show there and end the run
  // Any argument replaces both defaults; std::atol yields 0 for text that is not a number.
  std::vector<long> sizes{30000, 1000000};
  if (argc > 1) {
    sizes.clear();
    for (int i = 1; i < argc; ++i)
      sizes.push_back(std::atol(argv[i]));
  }
  const auto dir = std::filesystem::temp_directory_path() / "talix-dbase-bench";
  std::filesystem::create_directories(dir);
#ifndef __OPTIMIZE__
  std::printf("note: built without optimisation; the ratios say little\n");
#endif
  std::printf("%10s %7s %12s %12s %12s %7s\n", "records", "runs", "db_file s", "shapelib s",
              "db_file r/s", "ratio");
  int status = 0;
  for (const long records : sizes) {
    const std::string path = (dir / ("weather" + std::to_string(records) + ".dbf")).string();
    write_weather(path, records);
    // Fewer runs for large tables keep the total time down; 100000 records or fewer get 9 runs.
    const int runs = records <= 100000 ? 9 : 5;
    std::vector<double> ours, theirs;
    double sum_ours = 0, sum_theirs = 0;
    scan_db_file(path); // both start from a warm page cache
    for (int i = 0; i < runs; ++i) {
      ours.push_back(seconds([&] { return scan_db_file(path); }, sum_ours));
      theirs.push_back(seconds([&] { return scan_shapelib(path); }, sum_theirs));
    }
    // Medians damp outliers; records / a is db_file's records per second, and a ratio below 1
    // means db_file was faster.
    const double a = talix::bench::median(ours), b = talix::bench::median(theirs);
    std::printf("%10ld %7d %12.4f %12.4f %12.0f %7.3f\n", records, runs, a, b, records / a, a / b);
    // Both readers parse the same text, so the sums must agree within a relative 1e-6; a mismatch
    // sets exit status 1, but the remaining sizes still run.
    if (std::abs(sum_ours - sum_theirs) > 1e-6 * std::abs(sum_theirs)) {
      std::printf("  the sums differ: db_file %.3f, shapelib %.3f\n", sum_ours, sum_theirs);
      status = 1;
    }
    std::filesystem::remove(path);
  }
  std::printf("ratio = db_file time / shapelib time (median of the runs); goals: <= 1.0 at "
              "30000 records, <= 0.6 at 1000000\n");
  return status;
}
