// mapped_file with and without the mapping: the same reads, writes and failures either way.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "mapped_file.h"
#include "process.h"
#include "test_support.h"

using namespace talix;
using test::read_file;
using test::scratch_dir;
using test::write_file;

namespace {

// Turns the empty optional into a thrown error, so a test stops at the failed open instead of
// dereferencing nothing; the code that open writes is not looked at here.
mapped_file open_file(const std::string& path, bool map) {
  int code = 0;
  auto f = mapped_file::open(path, "SHOWN.DAT", map, &code);
  if (!f) throw std::runtime_error("cannot open " + path);
  return std::move(*f);
}

// The exit code a run-time error ends the action with, -1 when it ends normally.
int ends_with(const std::function<void()>& action) {
  // Only process_end is caught and turned into its code; any other exception passes through and
  // fails the test as an error.
  try {
    action();
  } catch (const process_end& e) {
    return e.code();
  }
  return -1;
}

// Reads through read_at, which, unlike read_some_at, gives the whole range or ends the run, as the
// truncation test relies on.
std::string read(const mapped_file& f, std::uint64_t pos, std::size_t n) {
  std::string s(n, '\0');
  f.read_at(pos, s.data(), n);
  return s;
}

// Each test runs twice, once with the mapping asked for (true) and once without (false), each time
// in a fresh scratch folder.
class MappedFile : public testing::TestWithParam<bool> {
protected:
  bool map() const { return GetParam(); }
  scratch_dir dir;
};

TEST_P(MappedFile, ReadsAndWritesWhatOtherOpenersSeeAtOnce) {
  write_file(dir / "f.dat", "0123456789");
  mapped_file a = open_file(dir / "f.dat", map());
  mapped_file b = open_file(dir / "f.dat", map());
  EXPECT_EQ(a.mapped(), map());
  EXPECT_TRUE(a.writable());
  EXPECT_EQ(a.size(), 10u);
  EXPECT_EQ(read(a, 2, 3), "234");
  char some[8] = {};
  // Eight bytes asked for at 6 of a 10-byte file give the 4 that remain; asked for exactly at the
  // end, 0, with no error.
  EXPECT_EQ(a.read_some_at(6, some, sizeof some), 4u);
  EXPECT_EQ(std::string(some, 4), "6789");
  EXPECT_EQ(a.read_some_at(10, some, sizeof some), 0u);

  // a and b are two openers of one file: b and a plain read of the file see a's write at once,
  // with no flush between.
  a.write_at(3, "abc", 3);
  EXPECT_EQ(read(b, 0, 10), "012abc6789");
  EXPECT_EQ(read_file(dir / "f.dat"), "012abc6789");

  // Writes past the end make the file longer, far beyond the room mapped at opening.
  const std::string block(4096, 'z');
  // Blocks start at 10, 4106, ... while below 2 MiB, so 512 blocks of 4096 bytes end at 10 + 2
  // MiB, the size checked next.
  for (std::uint64_t pos = 10; pos < 2 * 1024 * 1024; pos += block.size())
    a.write_at(pos, block.data(), block.size());
  EXPECT_EQ(a.size(), 10u + 2 * 1024 * 1024);
  a.write_at(1024 * 1024, "MID", 3);
  EXPECT_EQ(read(a, 1024 * 1024 - 1, 5), "zMIDz");
  EXPECT_EQ(read_file(dir / "f.dat").substr(1024 * 1024 - 1, 5), "zMIDz");
}

TEST_P(MappedFile, BytesTheFileNoLongerHoldsAreAReadError) {
  write_file(dir / "f.dat", std::string(64 * 1024, 'r'));
  const mapped_file f = open_file(dir / "f.dat", map());
  // Shrinks the file behind the open handle to 100 bytes: bytes below 100 still read, while 40000,
  // inside the original 64 KiB, must end the run with disk_read.
  ASSERT_EQ(::truncate((dir / "f.dat").c_str(), 100), 0);
  EXPECT_EQ(read(f, 90, 10), std::string(10, 'r'));
  EXPECT_EQ(ends_with([&] { read(f, 40000, 10); }), io_code::disk_read);
}

TEST_P(MappedFile, AFileTheUserMayOnlyReadIsReadAndRefusesWrites) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write to any file";
  write_file(dir / "f.dat", "read only");
  ASSERT_EQ(::chmod((dir / "f.dat").c_str(), 0444), 0);
  mapped_file f = open_file(dir / "f.dat", map());
  EXPECT_FALSE(f.writable());
  EXPECT_EQ(read(f, 5, 4), "only");
  // The refused write ends the run with access_denied, and the file on disk keeps its text.
  EXPECT_EQ(ends_with([&] { f.write_at(0, "x", 1); }), io_code::access_denied);
  EXPECT_EQ(read_file(dir / "f.dat"), "read only");
}

TEST_P(MappedFile, AnEmptyFileGrowsByWrites) {
  write_file(dir / "f.dat", "");
  mapped_file f = open_file(dir / "f.dat", map());
  EXPECT_FALSE(f.mapped()); // nothing to map yet
  f.write_at(0, "abc", 3);
  f.write_at(3, "def", 3);
  EXPECT_EQ(read(f, 0, 6), "abcdef");
  EXPECT_EQ(read_file(dir / "f.dat"), "abcdef");
}

// Names the two instances mapped and plain, so a failure shows which way of reading it came from.
INSTANTIATE_TEST_SUITE_P(MappedAndPlain, MappedFile, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) {
                           return p.param ? "mapped" : "plain";
                         });

TEST(MappedFileOpen, AMissingFileOrAFolderIsNotOpened) {
  scratch_dir dir;
  int code = 0;
  // open reports through the code pointer: a missing file gives file_not_found, a folder
  // access_denied, both with the mapping asked for.
  EXPECT_FALSE(mapped_file::open(dir / "none.dat", "NONE.DAT", true, &code));
  EXPECT_EQ(code, io_code::file_not_found);
  EXPECT_FALSE(mapped_file::open(dir.path().string(), "DIR", true, &code));
  EXPECT_EQ(code, io_code::access_denied);
}

} // namespace
