#pragma once
// Driving a built program in a real terminal: a tmux server of its own with one pane, keys sent
// to it and its contents read back.
#include <functional>
#include <string>

namespace talix::test {

// The text in single quotes for sh, with its own single quotes kept.
std::string shell_quote(const std::string& text);
// Runs a command in sh and returns what it wrote on standard output.
std::string shell_output(const std::string& command);
bool tmux_available();
// Asks `ready` every 50 ms until it holds, for at most 20 seconds; returns its last answer.
bool wait_for(const std::function<bool()>& ready);

// A tmux server on a private socket (named after `name`, the process and a count), ended with
// the object.
class tmux_session {
public:
  explicit tmux_session(const std::string& name);
  ~tmux_session();
  tmux_session(const tmux_session&) = delete;
  tmux_session& operator=(const tmux_session&) = delete;

  // Opens the one session: a pane of cols x rows running `command` in sh. The server itself runs
  // in a UTF-8 locale so that capture-pane hands back what the program drew; the program gets
  // its own environment through the command.
  bool start(int cols, int rows, const std::string& command);
  // Runs a tmux command on this server; returns its output.
  std::string tmux(const std::string& args) const;
  std::string capture(bool with_colours = false) const;
  void send(const std::string& key) const;
  // The value of a pane variable (alternate_on, pane_pid, ...).
  std::string flag(const std::string& name) const;
  // Waits until the pane shows what `ready` looks for.
  bool wait_for(const std::function<bool(const std::string&)>& ready) const;

private:
  std::string tmux_; // the command that reaches this server
};

} // namespace talix::test
