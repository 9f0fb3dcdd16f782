#pragma once
// Starting the command interpreter with a command line, as the DOS programs did for their shell
// escape. The command runs with standard input from /dev/null; what it writes on standard output
// and standard error comes back as text for the program's own screen.
#include <string>

namespace talix {

// The command interpreter of this host: COMSPEC when it names an executable file, else SHELL
// when it does, else /bin/sh.
std::string command_interpreter();

struct command_result {
  bool started = false; // false: the interpreter could not be started
  int error = 0;        // errno of the failed start
  int status = 0;       // exit status of the interpreter; 128 + n after signal n
  std::string output;   // standard output and standard error, in the order written
};

// Runs `command` as the interpreter's one command (`<interpreter> -c <command>`) in `dir` (the
// current directory when empty). The command text is handed over as one argument, never pasted
// into another command line.
command_result run_command(const std::string& command, const std::string& dir = {});

// Whether a program can be started by this name: a path to an executable file, or a name found
// as one in a folder of PATH.
bool program_exists(const std::string& name);

// Exit status a POSIX shell gives for a command it cannot find.
constexpr int command_not_found = 127;

} // namespace talix
