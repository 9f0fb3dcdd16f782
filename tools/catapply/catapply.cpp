/*
 * Applies the element numbers PACKCAT leaves in CATALOG.$$$. run first checks that the list exists
 * and is not older than the catalog file, parses it with parse_list, and reads any job file. Only
 * then does it open the field table and write each chain's first and last element into the record
 * find_field locates. Last, it rewrites the job file through renumber_job. Because every check on
 * the list and the job file comes before the table is opened, a bad list or a missing job file
 * leaves the table unchanged.
 */
#include "catapply.h"

#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "cp437.h"
#include "dbase_f.h"
#include "dospath.h"
#include "field_id.h"
#include "key_args.h"
#include "numtext.h"
#include "process.h"
#include "safe_file.h"
#include "text_util.h"

namespace talix::catapply {

namespace {

const char* const usage_text =
    R"(catapply - applies CATALOG.$$$ after PACKCAT

  catapply DB=<database> [PTH=<data path>] [JOB=<job file>]

PACKCAT leaves CATALOG.$$$ in the current folder: the new first and last element of every
field of the compacted catalog. catapply writes them into STATUSANF and STATUSEND of the
field table <data path>FDA<database>.DBF and, with JOB=, sets the element number of every
entry of that job file to its field's new last element (the rest of the file stays as it is).
A CATALOG.$$$ older than the catalog <data path>S__<database>.stc is refused: it belongs to an
earlier compaction.

Exit codes: 0 applied; 1 a file is missing; 18 a table or CATALOG.$$$ cannot be read;
24 CATALOG.$$$ is older than the catalog; 64 wrong command line.
)";

constexpr const char* list_name = "CATALOG.$$$";

std::optional<std::string> read_all(const std::string& name) {
  // Opened in binary mode, so the CR of CR LF lines stays in the text.
  std::ifstream in(resolve_path(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Modification time in nanoseconds, or nullopt when the file is not there.
std::optional<long long> modified(const std::string& name) {
  struct stat st {};
  if (::stat(resolve_path(name).c_str(), &st) != 0) return std::nullopt;
  // Seconds and nanoseconds are combined, so two writes within the same second still compare in
  // order.
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

int refuse(const std::string& text, int code) {
  std::cerr << "catapply: " << text << std::endl;
  return code;
}

} // namespace

const char* usage() {
  return usage_text;
}

catalog_list parse_list(const std::string& text) {
  catalog_list list;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // getline splits at LF; dropping a trailing CR lets CR LF and LF lines read alike.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const auto c1 = line.find(',');
    // The second comma is searched only after a first one. A line with fewer than two commas fails
    // the whole list. For example "___10,   1,  57" gives field "___10", first 1, last 57 after
    // trimming.
    const auto c2 = c1 == std::string::npos ? c1 : line.find(',', c1 + 1);
    if (c2 == std::string::npos) return {{}, false};
    const auto first = parse_integer(trim(std::string_view(line).substr(c1 + 1, c2 - c1 - 1)));
    const auto last = parse_integer(trim(std::string_view(line).substr(c2 + 1)));
    // One unreadable line discards every chain already parsed.
    if (!first || !last) return {{}, false};
    list.chains.push_back(
        {std::string(trim(line.substr(0, c1))), static_cast<int>(*first), static_cast<int>(*last)});
  }
  return list;
}

std::string renumber_job(const std::string& job, const std::vector<chain_line>& chains) {
  std::string out;
  std::size_t pos = 0;
  while (pos < job.size()) {
    // When no LF follows, find yields npos, and min ends the last line at the end of the text.
    const auto end = std::min(job.find('\n', pos), job.size());
    std::string line = job.substr(pos, end - pos);
    // Words: field, profile, database, element number, ...
    std::vector<std::pair<std::size_t, std::size_t>> words;
    // Only the first four words are located, as offsets into line, so the replacement touches the
    // fourth word alone. Tabs and CR also count as separators here, so a CR before the LF stays in
    // line and is written back.
    for (std::size_t i = 0; i < line.size() && words.size() < 4;) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
        ++i;
      const std::size_t start = i;
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        ++i;
      if (i > start) words.emplace_back(start, i - start);
    }
    if (words.size() == 4) {
      const std::string schlag = line.substr(words[0].first, words[0].second);
      for (const chain_line& c : chains)
        if (c.schlag == schlag) {
          line.replace(words[3].first, words[3].second, std::to_string(c.last));
          break;
        }
    }
    out += line;
    // An LF is added back only where one was found, so a file without a final LF keeps that form.
    // "a\n" gives "a\n"; "a" gives "a".
    if (end < job.size()) out += '\n';
    pos = end + 1;
  }
  return out;
}

int run(const std::vector<std::string>& args) {
  const std::string db = CAPITAL(key_value(args, "DB").value_or(""));
  // A missing or empty DB= prints the usage and returns usage_exit_code.
  if (db.empty()) {
    std::cerr << usage_text;
    return usage_exit_code;
  }
  const std::string dpath = key_path(args, "PTH");
  const std::string catalog = dpath + "S__" + db + ".stc";
  const auto list_time = modified(list_name);
  const auto list_text = read_all(list_name);
  // Both the time and the contents of the list must be at hand; lacking either counts as not
  // found.
  if (!list_time || !list_text) return refuse(std::string(list_name) + " not found", 1);
  const auto catalog_time = modified(catalog);
  if (!catalog_time) return refuse(catalog + " not found", 1);
  // Only a strictly older list is refused; equal times pass.
  if (*list_time < *catalog_time)
    return refuse(std::string(list_name) + " is older than " + catalog +
                      ": it belongs to an earlier compaction",
                  24);
  const catalog_list list = parse_list(*list_text);
  if (!list.ok) return refuse(std::string(list_name) + " holds a line that is no chain", 18);

  std::optional<std::string> job;
  const auto job_name = key_value(args, "JOB");
  // The job file is read before the table is opened, so a missing one exits with 1 before any
  // record changes.
  if (job_name) {
    job = read_all(*job_name);
    if (!job) return refuse(*job_name + " not found", 1);
  }

  // Table errors end the program with their own codes (1 missing, 18 faulty).
  db_file fda(dpath + "FDA" + db + ".DBF");
  int updated = 0;
  for (const chain_line& c : list.chains) {
    // A field absent from the table is reported and skipped, and the run still returns 0.
    if (!find_field(fda, c.schlag)) {
      std::cerr << "catapply: field " << to_utf8(c.schlag) << " is not in " << to_utf8(fda.path())
                << "; left out" << std::endl;
      continue;
    }
    // Both pointers in one write of the record, so a stopped run never leaves a field pointing
    // into two chains.
    fda.replace_fields({{"STATUSANF", *fda.value_text("STATUSANF", c.first)},
                        {"STATUSEND", *fda.value_text("STATUSEND", c.last)}});
    ++updated;
  }
  // The job file is rewritten only after all table records are written. If this step fails, the
  // table is already updated while the job file keeps its old numbers.
  if (job) {
    // Written beside and moved into place: the old job file stays whole until the new one is.
    int code = 0;
    auto out = safe_file::open(resolve_path(*job_name), &code);
    if (!out) io_error(code, *job_name);
    if (!out->write(renumber_job(*job, list.chains)) || !out->commit())
      io_error(out->error_code(), *job_name);
  }
  // updated counts only the fields found in the table.
  std::cout << "catapply: " << updated << " fields of " << to_utf8(fda.path()) << " updated"
            << (job ? ", " + *job_name + " renumbered" : std::string()) << std::endl;
  return 0;
}

} // namespace talix::catapply
