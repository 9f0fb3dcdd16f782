// RANKVAR's variant list: the whole comparison run on a list from any bytes, beside three value
// tables of known values (STD, V1, V2, field WERT). The list lies in the same folder as LIST.dbf,
// so a variant named LIST makes the list its own value table and its values are fuzzed too.
#include <string>
#include <vector>

#include "dbase_f.h"
#include "fuzz_support.h"
#include "rankvar.h"

using namespace talix;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::silence_streams();
  const fuzz::in_scratch_folder here;
  const std::vector<field_spec> layout = {{"WERT", 'N', 8, 2}};
  const std::vector<std::pair<const char*, std::vector<std::vector<std::string>>>> tables = {
      {"STD.dbf", {{"10.00"}, {"20.00"}, {"30.00"}, {"40.00"}}},
      {"V1.dbf", {{"15.00"}, {"25.00"}, {"35.00"}, {"45.00"}}},
      {"V2.dbf", {{"5.50"}, {"12.25"}, {"60.00"}}}};
  for (const auto& [name, records] : tables)
    db_file::create(name, layout, records, table_date{2024, 1, 1});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::memory_file file;
  static const std::string list = file.link_as("LIST.dbf");
  file.fill(data, size);
  const fuzz::in_scratch_folder here;
  fuzz::quietly([] { rankvar::run({"D=LIST", "F=WERT", "K=5"}); });
  return 0;
}
