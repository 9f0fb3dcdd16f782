/*
 * Drives tmux by building each command as shell text aimed at one private server, running it
 * through sh and reading back what it prints. A session fixes its socket name once, start opens
 * the pane, and send, capture, flag and wait_for all go through tmux() to that same server until
 * the destructor kills it.
 */
#include "tmux_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace talix::test {

std::string shell_quote(const std::string& text) {
  std::string q = "'";
  for (const char c : text)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string shell_output(const std::string& command) {
  std::string out;
  // When popen fails, the result is the empty string.
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
      out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

bool tmux_available() {
  return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

bool wait_for(const std::function<bool()>& ready) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < until) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // One last check after the deadline, so a condition met during the final sleep still counts.
  return ready();
}

tmux_session::tmux_session(const std::string& name) {
  // The count keeps sessions of one process apart and the process id keeps parallel test processes
  // apart.
  static int count = 0;
  const std::string socket =
      name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
  // Without TMUX, so that tests run inside a tmux session of their own do not reach it.
  tmux_ = "env -u TMUX tmux -L " + shell_quote(socket) + " -f /dev/null";
}

tmux_session::~tmux_session() {
  std::system((tmux_ + " kill-server >/dev/null 2>&1").c_str());
}

bool tmux_session::start(int cols, int rows, const std::string& command) {
  return std::system(("LANG=C.UTF-8 LC_ALL= " + tmux_ + " new-session -d -x " +
                      std::to_string(cols) + " -y " + std::to_string(rows) + " " +
                      shell_quote(command))
                         .c_str()) == 0;
}

std::string tmux_session::tmux(const std::string& args) const {
  return shell_output(tmux_ + " " + args + " 2>/dev/null");
}

std::string tmux_session::capture(bool with_colours) const {
  return tmux(with_colours ? "capture-pane -p -e" : "capture-pane -p");
}

void tmux_session::send(const std::string& key) const {
  tmux("send-keys " + key);
}

std::string tmux_session::flag(const std::string& name) const {
  std::string v = tmux("display-message -p '#{" + name + "}'");
  // Trailing newlines and spaces are removed so that a flag compares equal to a plain value such
  // as "1".
  while (!v.empty() && (v.back() == '\n' || v.back() == ' '))
    v.pop_back();
  return v;
}

bool tmux_session::wait_for(const std::function<bool(const std::string&)>& ready) const {
  return test::wait_for([&] { return ready(capture()); });
}

} // namespace talix::test
