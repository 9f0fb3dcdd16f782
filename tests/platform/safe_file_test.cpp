#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "process.h"
#include "safe_file.h"
#include "test_support.h"

using namespace talix;
using test::read_file;
using test::scratch_dir;
using test::write_file;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> names_in(const scratch_dir& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

safe_file open_for(const std::string& target) {
  int code = 0;
  auto f = safe_file::open(target, &code);
  if (!f) throw std::runtime_error("cannot open a safe_file for " + target);
  return std::move(*f);
}

TEST(SafeFile, ReplacesTheTargetWholeAndLeavesNothingBeside) {
  scratch_dir dir;
  write_file(dir / "t.dat", "old");
  ASSERT_EQ(::chmod((dir / "t.dat").c_str(), 0640), 0);
  // Small pieces are gathered, large ones written at once; the order stays.
  const std::string big(200 * 1024, 'x');
  {
    safe_file f = open_for(dir / "t.dat");
    EXPECT_TRUE(f.write("head,"));
    EXPECT_TRUE(f.write(big));
    EXPECT_TRUE(f.write(",tail"));
    // Nothing reaches the target before the commit.
    EXPECT_EQ(read_file(dir / "t.dat"), "old");
    EXPECT_TRUE(f.commit());
    EXPECT_EQ(f.written(), big.size() + 10);
  }
  EXPECT_EQ(read_file(dir / "t.dat"), "head," + big + ",tail");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"t.dat"});
  struct stat st {};
  ASSERT_EQ(::stat((dir / "t.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u); // a replaced file keeps its permissions

  // A new content that is dropped, or never committed, leaves the target as it was.
  {
    safe_file f = open_for(dir / "t.dat");
    EXPECT_TRUE(f.write("dropped"));
    EXPECT_TRUE(f.finish());
  }
  safe_file f = open_for(dir / "new.dat");
  EXPECT_TRUE(f.write("x"));
  f.discard();
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"t.dat"});
  EXPECT_EQ(read_file(dir / "t.dat"), "head," + big + ",tail");
}

TEST(SafeFile, ARunKilledBeforeTheRenameLeavesTheOldFileAndTheNextRunRemovesItsTemporary) {
  scratch_dir dir;
  write_file(dir / "t.dat", "old");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int code = 0;
    auto f = safe_file::open(dir / "t.dat", &code);
    if (!f || !f->write("new content") || !f->finish()) ::_exit(1);
    ::raise(SIGKILL); // between the write and the rename
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(read_file(dir / "t.dat"), "old");
  const std::vector<std::string> names = names_in(dir);
  ASSERT_EQ(names.size(), 2u);
  ASSERT_EQ(names[0], "t.dat");
  const std::string left = names[1];
  EXPECT_EQ(read_file(dir / left), "new content");
  EXPECT_EQ(safe_file::temporary_of(left, "t.dat"), child);

  // Beside it: a temporary of a process that still runs (process 1), one of another target, and
  // names that only look alike. The next safe_file of t.dat removes only the killed run's one.
  const std::vector<std::string> kept{
      "t.dat.tlx-1-0.tmp", "t.dat2.tlx-" + std::to_string(child) + "-0.tmp", "t.dat.tlx-x-0.tmp",
      "t.dat.tlx-" + std::to_string(child) + "-0.tmp~"};
  for (const auto& name : kept)
    write_file(dir / name, "keep");
  safe_file f = open_for(dir / "t.dat");
  EXPECT_FALSE(fs::exists(dir / left));
  for (const auto& name : kept)
    EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_TRUE(f.write("newer"));
  EXPECT_TRUE(f.commit());
  EXPECT_EQ(read_file(dir / "t.dat"), "newer");
}

TEST(SafeFile, RecognisesOnlyItsOwnTemporaryNames) {
  const std::vector<std::pair<std::string, std::optional<long>>> cases{
      {"OUT.PXT.tlx-4711-0.tmp", 4711},
      {"OUT.PXT.tlx-4711-12.tmp", 4711},
      {"OUT.PX.tlx-4711-0.tmp", {}},
      {"OUT.PXT.tlx-4711-0.tm", {}},
      {"OUT.PXT.tlx--0.tmp", {}},
      {"OUT.PXT.tlx-4711-.tmp", {}},
      {"OUT.PXT.tlx-47a1-0.tmp", {}},
      {"OUT.PXT.tlx-4711.tmp", {}},
      {"OUT.PXT", {}},
      {"OUT.PXT.$$$", {}},
  };
  for (const auto& [name, pid] : cases)
    EXPECT_EQ(safe_file::temporary_of(name, "OUT.PXT"), pid) << name;
}

TEST(SafeFile, AFailedWriteKeepsTheOldFileAndIsReported) {
  scratch_dir dir;
  write_file(dir / "t.dat", "old");
  bool first = false, second = false, committed = true;
  int code = 0;
  {
    const test::file_size_limit full(1000);
    safe_file f = open_for(dir / "t.dat");
    first = f.write(std::string(600, 'a')); // gathered, not yet written
    second = f.write(std::string(100 * 1024, 'b'));
    committed = f.commit();
    code = f.error_code();
  }
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_FALSE(committed);
  EXPECT_EQ(code, io_code::disk_write);
  EXPECT_EQ(read_file(dir / "t.dat"), "old");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"t.dat"});

  // A failure found only when the buffered rest is written: commit refuses as well.
  {
    const test::file_size_limit full(1000);
    safe_file f = open_for(dir / "t.dat");
    first = f.write(std::string(2000, 'a'));
    committed = f.commit();
    code = f.error_code();
  }
  EXPECT_TRUE(first);
  EXPECT_FALSE(committed);
  EXPECT_EQ(code, io_code::disk_write);
  EXPECT_EQ(read_file(dir / "t.dat"), "old");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"t.dat"});
}

// Many files synced at once: each is whole in place after its commit; one whose write failed
// keeps its old content, and the others are not held back by it.
TEST(SafeFile, FilesFinishedTogetherAreCommittedWholeEachOnItsOwn) {
  scratch_dir dir;
  write_file(dir / "b.dat", "old b");
  write_file(dir / "c.dat", "old c");
  bool together = true;
  std::vector<bool> committed;
  {
    const test::file_size_limit full(1000);
    std::vector<safe_file> files;
    for (const char* name : {"a.dat", "b.dat", "c.dat"})
      files.push_back(open_for(dir / name));
    EXPECT_TRUE(files[0].write("new a"));
    EXPECT_TRUE(files[1].write(std::string(2000, 'b'))); // gathered; too long for the disk
    EXPECT_TRUE(files[2].write("new c"));
    together = safe_file::finish_together({&files[0], &files[1], &files[2]});
    // Nothing is in place before the commits.
    EXPECT_EQ(read_file(dir / "b.dat"), "old b");
    EXPECT_FALSE(fs::exists(dir / "a.dat"));
    for (safe_file& f : files)
      committed.push_back(f.commit(safe_file::folder_sync::by_caller));
    safe_file::sync_folders_of({dir / "a.dat"});
  }
  EXPECT_FALSE(together);
  EXPECT_EQ(committed, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(read_file(dir / "a.dat"), "new a");
  EXPECT_EQ(read_file(dir / "b.dat"), "old b");
  EXPECT_EQ(read_file(dir / "c.dat"), "new c");
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"a.dat", "b.dat", "c.dat"}));

  // Without a failure all are on the disk together, and a later write needs a sync of its own.
  std::vector<safe_file> files;
  files.push_back(open_for(dir / "a.dat"));
  files.push_back(open_for(dir / "d.dat"));
  EXPECT_TRUE(files[0].write("newer a"));
  EXPECT_TRUE(files[1].write("new d"));
  EXPECT_TRUE(safe_file::finish_together({&files[0], &files[1]}));
  EXPECT_TRUE(files[1].write(" and more"));
  for (safe_file& f : files)
    EXPECT_TRUE(f.commit());
  EXPECT_EQ(read_file(dir / "a.dat"), "newer a");
  EXPECT_EQ(read_file(dir / "d.dat"), "new d and more");
}

TEST(SafeFile, RefusesAFolderAsTargetAndAMissingFolder) {
  scratch_dir dir;
  fs::create_directory(dir.path() / "sub");
  int code = 0;
  EXPECT_FALSE(safe_file::open(dir / "sub", &code));
  EXPECT_EQ(code, io_code::access_denied);
  EXPECT_FALSE(safe_file::open(dir / "none/t.dat", &code));
  EXPECT_EQ(code, io_code::path_not_found);
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"sub"});
}

TEST(SafeFile, RemoveTakesAFileAwayAndRefusesAFolder) {
  scratch_dir dir;
  write_file(dir / "t.cpg", "UTF-8");
  fs::create_directory(dir.path() / "sub");
  EXPECT_EQ(safe_file::remove(dir / "t.cpg"), 0);
  EXPECT_EQ(safe_file::remove(dir / "t.cpg"), 0); // nothing left to remove
  EXPECT_EQ(safe_file::remove(dir / "sub"), io_code::access_denied);
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"sub"});
}

// A file the user may not write is not replaced, though the folder would allow the rename. Run
// as root, the check runs in a child that has become nobody (root may write to any file).
TEST(SafeFile, RefusesAFileTheUserMayOnlyRead) {
  scratch_dir dir;
  const std::string target = dir / "kept.txt";
  write_file(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  const auto refused = [&] {
    int code = 0;
    return !safe_file::open(target, &code) && code == io_code::access_denied &&
           read_file(target) == "old" && names_in(dir) == std::vector<std::string>{"kept.txt"};
  };
  if (::geteuid() != 0) {
    EXPECT_TRUE(refused());
    return;
  }
  ASSERT_EQ(::chown(dir.path().c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(refused() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// keep_as keeps a file's content under a second name while a new content replaces it; a name
// that is taken already is refused.
TEST(SafeFile, KeepAsKeepsTheOldContentUnderASecondName) {
  scratch_dir dir;
  write_file(dir / "t.grr", "old plot");
  ASSERT_EQ(safe_file::keep_as(dir / "t.grr", dir / "t.bak"), 0);
  safe_file f = open_for(dir / "t.grr");
  ASSERT_TRUE(f.write("new plot") && f.commit());
  EXPECT_EQ(read_file(dir / "t.bak"), "old plot");
  EXPECT_EQ(read_file(dir / "t.grr"), "new plot");
  EXPECT_EQ(safe_file::keep_as(dir / "t.grr", dir / "t.bak"), io_code::access_denied);
  EXPECT_EQ(safe_file::keep_as(dir / "none.grr", dir / "none.bak"), io_code::file_not_found);
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"t.bak", "t.grr"}));
}

// Where the second name lies on another file system (no hard link possible), the content is
// copied, in several blocks, with its permissions.
TEST(SafeFile, KeepAsCopiesAcrossFileSystems) {
  scratch_dir dir;
  const fs::path other = "/dev/shm";
  struct stat here {
  }, there{};
  if (::stat(dir.path().c_str(), &here) != 0 || ::stat(other.c_str(), &there) != 0 ||
      here.st_dev == there.st_dev)
    GTEST_SKIP() << "no second file system at " << other;
  std::string content;
  for (int i = 0; content.size() < 200 * 1024; ++i)
    content += "line " + std::to_string(i) + "\r\n";
  write_file(dir / "t.grr", content);
  ASSERT_EQ(::chmod((dir / "t.grr").c_str(), 0640), 0);
  const std::string copy = (other / ("talix-keep-" + std::to_string(::getpid()) + ".bak")).string();
  ASSERT_EQ(safe_file::keep_as(dir / "t.grr", copy), 0);
  EXPECT_EQ(read_file(copy), content);
  struct stat st {};
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  for (const auto& e : fs::directory_iterator(other))
    EXPECT_FALSE(
        safe_file::temporary_of(e.path().filename().string(), fs::path(copy).filename().string()));
  fs::remove(copy);
}

} // namespace
