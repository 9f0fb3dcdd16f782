// DOS names resolved on this host, in a small folder tree of known names (upper, lower and mixed
// case, a file and a folder of the same name apart from case).
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "dospath.h"
#include "fuzz_support.h"

using namespace talix;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::filesystem::path root = fuzz::scratch_folder();
  for (const char* folder : {"DATEN/SYSDAT", "daten2/Sub", "Mixed"})
    std::filesystem::create_directories(root / folder);
  for (const char* file : {"DATEN/FDADEMO.DBF", "DATEN/SYSDAT/tlxaparm.dbf", "daten2/s__demo.stc",
                           "mixed", "Mixed/Job.PRO"})
    std::ofstream(root / file) << "x";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  const fuzz::in_scratch_folder here;
  const std::string host = resolve_path(name);
  fuzz::expect(host.find('\\') == std::string::npos, "a backslash left in a host path");
  fuzz::expect(!name.empty() || host.empty(), "an empty name resolved to something");
  file_exists(name);
  const auto half = name.size() / 2;
  join_path(name.substr(0, half), name.substr(half));
  if (name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos) {
    static const folder_names daten("DATEN");
    const std::string in_folder = daten.path_of(name);
    fuzz::expect(in_folder.rfind("DATEN/", 0) == 0, "path_of left its folder");
  }
  return 0;
}
