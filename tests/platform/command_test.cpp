// The command interpreter: which one, a command's output and status, the folder it runs in, and
// the text handed over as one argument.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <optional>
#include <string>

#include "command.h"
#include "test_support.h"

namespace talix {
namespace {

// Sets or clears environment variables for one test.
struct environment {
  explicit environment(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      if (value)
        ::setenv(name, value, 1);
      else
        ::unsetenv(name);
    }
  }
  ~environment() {
    for (const auto& [name, value] : saved) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST(command_interpreter, comspec_then_shell_then_bin_sh) {
  {
    const environment env{{"COMSPEC", "/bin/sh"}, {"SHELL", "/bin/bash"}};
    EXPECT_EQ(command_interpreter(), "/bin/sh");
  }
  {
    const environment env{{"COMSPEC", "C:\\COMMAND.COM"}, {"SHELL", "/bin/sh"}};
    EXPECT_EQ(command_interpreter(), "/bin/sh") << "a DOS interpreter is not on this host";
  }
  {
    const environment env{{"COMSPEC", nullptr}, {"SHELL", "/no/such/shell"}};
    EXPECT_EQ(command_interpreter(), "/bin/sh");
  }
}

TEST(run_command, output_status_folder_and_the_text_as_one_argument) {
  const environment env{{"COMSPEC", nullptr}, {"SHELL", "/bin/sh"}};
  test::scratch_dir dir;
  const command_result r = run_command("echo out; echo err >&2; pwd; exit 3", dir.path().string());
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.output, "out\nerr\n" + std::filesystem::canonical(dir.path()).string() + "\n");
  // Standard input is empty: a command that reads it ends at once.
  EXPECT_EQ(run_command("cat").output, "");
  EXPECT_EQ(run_command("nosuchcommand_x").status, command_not_found);
  const command_result gone = run_command("echo x", (dir / "missing"));
  EXPECT_FALSE(gone.started);
  EXPECT_EQ(gone.error, ENOENT);
}

TEST(program_exists, paths_and_names_on_path) {
  EXPECT_TRUE(program_exists("/bin/sh"));
  EXPECT_TRUE(program_exists("sh"));
  EXPECT_FALSE(program_exists("/no/such/program"));
  EXPECT_FALSE(program_exists("no_such_program_x"));
  EXPECT_FALSE(program_exists(""));
}

} // namespace
} // namespace talix
