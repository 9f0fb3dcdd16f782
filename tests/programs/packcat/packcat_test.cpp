#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "catgen.h"
#include "console.h"
#include "cp437.h"
#include "gtools.h"
#include "packcat.h"
#include "process.h"
#include "test_support.h"

using namespace talix;
using talix::test::read_file;
using talix::test::run_program;
using talix::test::scratch_dir;
using talix::test::write_file;
namespace fs = std::filesystem;

namespace {

std::string int16(int v) {
  const auto u = static_cast<std::uint16_t>(v);
  return {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
}

// A status as stored: the field identifier at its place and every other byte a pattern of the
// marker, so a status copied from the wrong element or shifted by a byte shows at once. The
// pattern also makes real numbers the program could not have produced itself.
std::string info(const std::string& schlag, int marker) {
  std::string b(881, '\0');
  for (std::size_t i = 0; i < b.size(); ++i)
    b[i] = static_cast<char>((marker * 37 + static_cast<int>(i) * 11) & 0xFF);
  b[4] = static_cast<char>(schlag.size());
  std::fill(b.begin() + 5, b.begin() + 11, '\0');
  std::copy(schlag.begin(), schlag.end(), b.begin() + 5);
  return b;
}

std::string elem(int vor, int next, const std::string& status) {
  return int16(vor) + int16(next) + status;
}

const std::string element0_old(885, '\x11');
const std::string element0_new(885, '\0');

// Two chains of ___10 (elements 1-3 and 4-5) and one of ___20 (6-7).
std::string example_catalog() {
  return element0_old + elem(-1, 2, info("___10", 1)) + elem(1, 3, info("___10", 2)) +
         elem(2, -1, info("___10", 3)) + elem(-1, 5, info("___10", 4)) +
         elem(4, -1, info("___10", 5)) + elem(-1, 7, info("___20", 6)) +
         elem(6, -1, info("___20", 7));
}

// Only the later chain of ___10 is kept; the chains keep the order of their starts.
std::string example_compacted() {
  return element0_new + elem(-1, 2, info("___10", 4)) + elem(1, -1, info("___10", 5)) +
         elem(-1, 4, info("___20", 6)) + elem(3, -1, info("___20", 7));
}

const std::string example_list = " ___10,   1,   2\r\n ___20,   3,   4\r\n";

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct outcome {
  int code = -1;
  std::string transcript;
};

// Runs PACKCAT in-process in `dir` on a virtual console with the typed lines.
outcome run_packcat(const scratch_dir& dir, const std::vector<std::string>& args,
                    const std::deque<std::string>& typed = {}) {
  virtual_presenter& screen = install_virtual_console();
  screen.lines = typed;
  test::in_folder here(dir.path());
  outcome o;
  try {
    o.code = packcat::run(args);
  } catch (const process_end& end) {
    o.code = end.code();
  }
  o.transcript = screen.transcript;
  return o;
}

// The compaction written down plainly, element by element with searches of the chain list, to
// check the fast one against.
std::string reference_compaction(const std::string& old, std::string& list) {
  struct chain {
    std::string schlag;
    int nextrec;
    std::vector<int> elements;
  };
  auto at = [&](int k, int off) {
    return static_cast<int>(
        static_cast<std::int16_t>(static_cast<std::uint8_t>(old[885 * k + off]) |
                                  (static_cast<std::uint8_t>(old[885 * k + off + 1]) << 8)));
  };
  auto schlag = [&](int k) {
    const int n = std::min(6, static_cast<int>(static_cast<std::uint8_t>(old[885 * k + 8])));
    return old.substr(885 * k + 9, static_cast<std::size_t>(n));
  };
  std::vector<chain> chains;
  const int l = static_cast<int>(old.size() / 885);
  for (int k = 1; k < l; ++k) {
    if (at(k, 0) == -1) {
      chains.push_back({schlag(k), at(k, 2), {k}});
      continue;
    }
    for (chain& c : chains)
      if (c.nextrec == k && c.schlag == schlag(k)) {
        c.elements.push_back(k);
        c.nextrec = at(k, 2);
        break;
      }
  }
  std::string out = element0_new;
  int n = 0;
  for (std::size_t i = 0; i < chains.size(); ++i) {
    const bool last = std::none_of(chains.begin() + static_cast<long>(i) + 1, chains.end(),
                                   [&](const chain& c) { return c.schlag == chains[i].schlag; });
    if (!last) continue;
    char head[32];
    std::snprintf(head, sizeof head, "%6s,%4d,", chains[i].schlag.c_str(), n + 1);
    list += head;
    for (std::size_t j = 0; j < chains[i].elements.size(); ++j) {
      ++n;
      const bool more = j + 1 < chains[i].elements.size();
      out += elem(j == 0 ? -1 : n - 1, more ? n + 1 : -1,
                  old.substr(885 * static_cast<std::size_t>(chains[i].elements[j]) + 4, 881));
    }
    std::snprintf(head, sizeof head, "%4d\r\n", n);
    list += head;
  }
  return out;
}

} // namespace

TEST(PackcatTest, CompactsTheExampleCatalog) {
  scratch_dir dir;
  write_file(dir / "S__DEMO.stc", example_catalog());
  const outcome o = run_packcat(dir, {"S__DEMO"});
  EXPECT_EQ(o.code, 0);
  EXPECT_EQ(read_file(dir / "S__DEMO.stc"), example_compacted());
  EXPECT_EQ(read_file(dir / "S__DEMO.bak"), example_catalog());
  EXPECT_EQ(read_file(dir / "CATALOG.$$$"), example_list);
  // Nothing else is left behind.
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"CATALOG.$$$", "S__DEMO.bak", "S__DEMO.stc"}));
}

// Runs one after another in one process, one of them stopped, compact alike; PACKCAT's edition
// of the error table ends with its run, so TEC 100, which that edition lacks, has its text again.
TEST(PackcatTest, ASecondRunInTheProcessCompactsLikeTheFirst) {
  const auto compact = [] {
    scratch_dir dir;
    write_file(dir / "S__DEMO.stc", example_catalog());
    const outcome o = run_packcat(dir, {"S__DEMO"});
    return std::tuple{o.code, o.transcript, read_file(dir / "S__DEMO.stc"),
                      read_file(dir / "S__DEMO.bak"), read_file(dir / "CATALOG.$$$")};
  };
  const auto first = compact();
  EXPECT_EQ(std::get<0>(first), 0);
  EXPECT_EQ(std::get<2>(first), example_compacted());
  scratch_dir empty;
  EXPECT_EQ(run_packcat(empty, {"S__NIX"}).code, 1);
  EXPECT_EQ(compact(), first);
  EXPECT_EQ(halt_text(100), cp(" TEC 100: Fehler bei der Auswertung der FDA-Datei "));
}

TEST(PackcatTest, NameWithOrWithoutExtensionFromCommandLineOrKeyboard) {
  struct name_case {
    std::vector<std::string> args;
    std::deque<std::string> typed;
  };
  const name_case cases[] = {
      {{"S__DEMO.STC"}, {}}, {{"S__DEMO"}, {}}, {{"s__demo.x"}, {}},
      {{}, {"s__demo"}},     {{}, {"S__DEMO"}}, {{}, {"  S__DEMO.STC "}},
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    write_file(dir / "S__DEMO.stc", example_catalog());
    const outcome o = run_packcat(dir, c.args, c.typed);
    const std::string label = c.args.empty() ? "typed " + c.typed.front() : c.args.front();
    EXPECT_EQ(o.code, 0) << label;
    EXPECT_EQ(read_file(dir / "S__DEMO.stc"), example_compacted()) << label;
    ASSERT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"CATALOG.$$$", "S__DEMO.bak", "S__DEMO.stc"}))
        << label;
    EXPECT_EQ(read_file(dir / "S__DEMO.bak"), example_catalog()) << label;
    EXPECT_EQ(o.transcript.find("Name des Statuskatalogs :") == 0, c.args.empty()) << label;
  }
}

TEST(PackcatTest, CatalogWithoutStatusesBecomesElementZeroOnly) {
  scratch_dir dir;
  write_file(dir / "S__LEER.stc", element0_old);
  write_file(dir / "CATALOG.$$$", "   alt,   1,   1\r\n");
  EXPECT_EQ(run_packcat(dir, {"S__LEER"}).code, 0);
  EXPECT_EQ(read_file(dir / "S__LEER.stc"), element0_new);
  EXPECT_EQ(read_file(dir / "S__LEER.bak"), element0_old);
  EXPECT_EQ(read_file(dir / "CATALOG.$$$"), "");
}

TEST(PackcatTest, EarlierBackupIsReplacedByTheOldCatalog) {
  scratch_dir dir;
  write_file(dir / "S__DEMO.stc", example_catalog());
  write_file(dir / "S__DEMO.BAK", "an earlier backup");
  EXPECT_EQ(run_packcat(dir, {"S__DEMO"}).code, 0);
  EXPECT_EQ(read_file(dir / "S__DEMO.BAK"), example_catalog());
  EXPECT_EQ(read_file(dir / "S__DEMO.stc"), example_compacted());
}

TEST(PackcatTest, MissingCatalogStopsWithError1AndTouchesNothing) {
  scratch_dir dir;
  const outcome o = run_packcat(dir, {"S__NIX"});
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.transcript.substr(0, o.transcript.find(" TEC")),
            cp("Statusdatei S__NIX.stc nicht gefunden \n ! Abbruch unvermeidbar !\n"));
  EXPECT_EQ(con().screen().row_text(3),
            cp(" TEC  1:  Fehler beim Öffnen einer Datei / Datei nicht gefunden"));
  EXPECT_EQ(con().screen().row_text(5), cp(" ..... weiter mit jeder Taste"));
  EXPECT_TRUE(names_in(dir.path()).empty());

  // No name at all (input ended at the prompt) is no catalog either, and nothing waits.
  const outcome none = run_packcat(dir, {});
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.transcript.find(cp("Statusdatei .stc nicht gefunden")), std::string::npos);
  EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(PackcatTest, DamagedCatalogsLoseNothingAndEnd) {
  struct damage_case {
    const char* what;
    std::string old;
    std::string compacted;
    std::string list;
    std::string warning; // the start of the expected warning, "" for none
  };
  // Elements beyond number 32767 cannot be linked to; the one there is left out.
  std::string too_long = element0_old + elem(-1, -1, info("___10", 1));
  too_long.resize(885 * 32768, '\0');
  too_long += elem(-1, -1, info("___20", 2));
  const damage_case cases[] = {
      {"cut-off last element", example_catalog() + std::string(100, '\x7F'), example_compacted(),
       example_list, "Warnung: S__DEMO.stc endet mit einem unvollständigen Element (100 Bytes)"},
      // 2 links back to 1 (a loop), 3 leads out of the file, 4 has negative links, 5 claims 2 as
      // predecessor though the chain waits for element 1 again: 4 and 5 continue no chain.
      {"links in a loop, out of the file, negative",
       element0_old + elem(-1, 2, info("___10", 1)) + elem(1, 1, info("___10", 2)) +
           elem(-1, 500, info("___20", 3)) + elem(-5, -9, info("___20", 4)) +
           elem(2, -1, info("___10", 5)),
       element0_new + elem(-1, 2, info("___10", 1)) + elem(1, -1, info("___10", 2)) +
           elem(-1, -1, info("___20", 3)),
       " ___10,   1,   2\r\n ___20,   3,   3\r\n", ""},
      // Two chains of ___10 wait for element 3: the first one in the list takes it, and only
      // the later chain is written.
      {"two chains wait for one element",
       element0_old + elem(-1, 3, info("___10", 1)) + elem(-1, 3, info("___10", 2)) +
           elem(1, -1, info("___10", 3)),
       element0_new + elem(-1, -1, info("___10", 2)), " ___10,   1,   1\r\n", ""},
      {"more elements than numbers", too_long, element0_new + elem(-1, -1, info("___10", 1)),
       " ___10,   1,   1\r\n", "Warnung: S__DEMO.stc hat Elemente nach Nummer 32767"},
  };
  for (const auto& c : cases) {
    scratch_dir dir;
    write_file(dir / "S__DEMO.stc", c.old);
    const outcome o = run_packcat(dir, {"S__DEMO"});
    EXPECT_EQ(o.code, 0) << c.what;
    EXPECT_EQ(read_file(dir / "S__DEMO.stc"), c.compacted) << c.what;
    EXPECT_EQ(read_file(dir / "S__DEMO.bak"), c.old) << c.what;
    EXPECT_EQ(read_file(dir / "CATALOG.$$$"), c.list) << c.what;
    if (c.warning.empty()) {
      EXPECT_EQ(o.transcript, "") << c.what;
    } else {
      EXPECT_EQ(o.transcript.find(cp(c.warning)), 0u) << c.what << ": " << o.transcript;
    }
  }
}

// A file that is no status catalog is refused with its name and code 15; it stays as it is, and
// so does the backup of the last real catalog (PACKCAT would otherwise replace it by the foreign
// bytes). Single damaged links are not enough to refuse a catalog (see above).
TEST(PackcatTest, AFileThatIsNoCatalogIsRefusedAndTheBackupKept) {
  std::string report;
  for (int line = 0; report.size() < 3 * 885; ++line)
    report += "Schlag ___10  Satz " + std::to_string(line) + "  N-Angebot 42.0 kg/ha\r\n";
  std::string long_name = element0_old + elem(-1, -1, info("___10", 1));
  long_name[885 + 4 + 4] = 9; // the field identifier's length byte
  const struct {
    const char* what;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"empty", "", "(kürzer als ein Element)"},
      {"a line of text", "hello world\n", "(kürzer als ein Element)"},
      {"a report", report, "(Element 1 hat eine Schlaglänge von "},
      {"no element linked as a catalog can link",
       element0_old + elem(700, 800, info("___10", 1)) + elem(1, 1, info("___10", 2)),
       "(keine mögliche Verkettung)"},
      {"length byte beyond its field", long_name, "(Element 1 hat eine Schlaglänge von 9 Zeichen)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir dir;
    write_file(dir / "TEXT.stc", c.bytes);
    write_file(dir / "TEXT.bak", "the last real catalog");
    const outcome o = run_packcat(dir, {"TEXT"});
    EXPECT_EQ(o.code, 15);
    EXPECT_EQ(o.transcript.find(cp("TEXT.stc ist kein Statuskatalog " + c.reason)), 0u)
        << o.transcript;
    EXPECT_EQ(read_file(dir / "TEXT.stc"), c.bytes);
    EXPECT_EQ(read_file(dir / "TEXT.bak"), "the last real catalog");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"TEXT.bak", "TEXT.stc"}));
  }
}

TEST(PackcatTest, InterleavedChainsGiveTheBytesOfThePlainAlgorithm) {
  scratch_dir dir;
  catgen::write_mix(dir / "S__MIX.stc", {3000, 150, 3, 7});
  // Damage some links, so chains also wait in vain and several chains of a field wait for the
  // same element.
  std::string old = read_file(dir / "S__MIX.stc");
  for (std::size_t k = 5; k < old.size() / 885; k += 37) {
    const std::size_t at = 885 * k + (k % 2 == 0 ? 0 : 2);
    old[at] = static_cast<char>((k * 13) & 0xFF);
    old[at + 1] = static_cast<char>(k % 3 == 0 ? 0 : 0xFF);
  }
  write_file(dir / "S__MIX.stc", old);
  std::string list;
  const std::string expected = reference_compaction(old, list);
  ASSERT_GT(list.size(), 100u * 18);

  EXPECT_EQ(run_packcat(dir, {"S__MIX"}).code, 0);
  EXPECT_EQ(read_file(dir / "S__MIX.stc"), expected);
  EXPECT_EQ(read_file(dir / "CATALOG.$$$"), list);
}

TEST(PackcatTest, FullDiskLeavesTheCatalogInPlaceAndNoTemporaryFiles) {
  scratch_dir dir;
  write_file(dir / "S__DEMO.stc", example_catalog());
  // Files may not grow beyond two elements: writing the new catalog fails halfway.
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  small.rlim_cur = 2 * 885;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const outcome o = run_packcat(dir, {"S__DEMO"});
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_EQ(o.code, 101);
  EXPECT_EQ(read_file(dir / "S__DEMO.stc"), example_catalog());
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"S__DEMO.stc"});
}

TEST(PackcatTest, BackupThatCannotBeDeletedEndsWithRunTimeErrorAndKeepsTheCatalog) {
  scratch_dir dir;
  write_file(dir / "S__DEMO.stc", example_catalog());
  fs::create_directory(dir.path() / "S__DEMO.bak");
  write_file(dir / "S__DEMO.bak/inside", "x");
  const outcome o = run_packcat(dir, {"S__DEMO"});
  EXPECT_EQ(o.code, 5);
  EXPECT_EQ(read_file(dir / "S__DEMO.stc"), example_catalog());
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"S__DEMO.bak", "S__DEMO.stc"}));
}

TEST(PackcatProgramTest, CompactsAsAProgram) {
  scratch_dir dir;
  write_file(dir / "S__DEMO.stc", example_catalog());
  const auto r = run_program("packcat", {"S__DEMO.STC"}, dir.path().string());
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(read_file(dir / "S__DEMO.stc"), example_compacted());
  EXPECT_EQ(read_file(dir / "S__DEMO.bak"), example_catalog());
  EXPECT_EQ(read_file(dir / "CATALOG.$$$"), example_list);
  // One line for the script on what was done: statuses before and after.
  const auto statuses = [](const std::string& bytes) {
    return std::to_string(bytes.size() / status_element_size - 1);
  };
  EXPECT_EQ(r.out, "PACKCAT: S__DEMO.stc von " + statuses(example_catalog()) + " auf " +
                       statuses(example_compacted()) + " Status verdichtet\n");
}

TEST(PackcatProgramTest, AsksForTheNameOnStandardInput) {
  scratch_dir dir;
  write_file(dir / "S__DEMO.stc", example_catalog());
  const auto r = run_program("packcat", {}, dir.path().string(), "S__DEMO\n");
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("Name des Statuskatalogs :"), std::string::npos);
  EXPECT_EQ(read_file(dir / "S__DEMO.stc"), example_compacted());
}

TEST(PackcatProgramTest, MissingCatalogEndsWithCode1) {
  scratch_dir dir;
  const auto r = run_program("packcat", {"S__NIX"}, dir.path().string());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, ""); // the messages are failure texts: standard error
  EXPECT_NE(r.err.find("Statusdatei S__NIX.stc nicht gefunden \n ! Abbruch unvermeidbar !\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("TEC  1:  Fehler beim Öffnen einer Datei / Datei nicht gefunden"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(names_in(dir.path()).empty());
}

// Under a file size limit the program gets a failed write, not the signal: run-time error 101,
// the old catalog in place and no temporary file left.
TEST(PackcatProgramTest, FileSizeLimitIsAWriteErrorNotASignal) {
  scratch_dir dir;
  write_file(dir / "S__DEMO.stc", example_catalog());
  test::run_result r;
  {
    const test::file_size_limit full(2 * 885);
    // The child starts with the default action for the signal, as a shell would start it.
    const auto ignored = std::signal(SIGXFSZ, SIG_DFL);
    r = run_program("packcat", {"S__DEMO"}, dir.path().string());
    std::signal(SIGXFSZ, ignored);
  }
  EXPECT_EQ(r.exit_code, 101) << r.out << r.err;
  EXPECT_NE(r.err.find("Laufzeitfehler 101"), std::string::npos) << r.err;
  EXPECT_EQ(read_file(dir / "S__DEMO.stc"), example_catalog());
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"S__DEMO.stc"});
}

TEST(PackcatProgramTest, KilledRunLeavesTheOldOrTheNewCatalog) {
  scratch_dir dir;
  catgen::write_mix(dir / "pristine.stc", {16000, 1500, 4, 1});
  const std::string old = read_file(dir / "pristine.stc");
  write_file(dir / "S__BIG.stc", old);
  ASSERT_EQ(run_program("packcat", {"S__BIG"}, dir.path().string()).exit_code, 0);
  const std::string compacted = read_file(dir / "S__BIG.stc");
  ASSERT_NE(compacted, old);

  const std::string exe = talix::test::program_path("packcat");
  for (const int delay_ms : {0, 2, 5, 10, 20, 40, 80}) {
    fs::remove(dir / "S__BIG.bak");
    write_file(dir / "S__BIG.stc", old);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
      ::setenv("TALIX_CONSOLE", "line", 1);
      ::execl(exe.c_str(), exe.c_str(), "S__BIG", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const std::string now = read_file(dir / "S__BIG.stc");
    EXPECT_TRUE(now == old || now == compacted) << "killed after " << delay_ms << " ms";
    if (fs::exists(dir / "S__BIG.bak")) {
      EXPECT_EQ(read_file(dir / "S__BIG.bak"), old) << "killed after " << delay_ms << " ms";
    }
  }
}
