#include "output_file.h"

#include <unistd.h>

#include <cstdio>

#include "binfile.h"
#include "dospath.h"
#include "process.h"

namespace talix::weather {

void write_output_file(const std::string& path, std::string_view bytes) {
  const std::string target = resolve_path(path);
  const std::string temporary = target + ".wg-tmp";
  int code = 0;
  auto file = bin_file::open(temporary, bin_file::mode::create, &code);
  if (!file) io_error(code, path);
  file->write_at(0, bytes.data(), bytes.size());
  file->sync();
  file->close();
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    io_error(io_code::disk_write, path);
  }
}

} // namespace talix::weather
