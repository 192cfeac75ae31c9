// Programs at a terminal, timed as a person meets them: from the answers typed at the first
// prompt until the next prompt is on the screen, with a reader that drains the pseudo-terminal
// as fast as it fills. The programs take turns round by round; medians are reported, with the
// write system calls each made (from /proc/PID/io) and the bytes the screen received.
//
// Usage: terminal_bench ROUNDS ANSWERS FLOOR SAMPLE PROGRAM... where each PROGRAM is one word
// or several joined by spaces (such as a wine command); ratios are to the last. FLOOR, when not
// "-", is write_floor: it writes the bytes of the file SAMPLE (the first program's output for
// the same answers, written into a file) in pieces of TerminalGatherSize bytes, as many as the
// first program's screen received: what the system calls and the terminal alone cost.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "held_output.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Measure {
  double seconds = 0;
  long writes = 0;
  std::size_t bytes = 0;
};

std::vector<std::string> wordsOf(const std::string& command) {
  std::istringstream stream(command);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) {
    words.push_back(word);
  }
  return words;
}

pid_t startAtTerminal(const std::vector<std::string>& words, int& terminal) {
  std::vector<char*> argv;
  for (const std::string& word : words) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    setenv("LC_ALL", "C.UTF-8", 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Reads what arrives; false at the end of output.
bool drain(int terminal, std::string& seen) {
  char block[65536];
  const ssize_t got = read(terminal, block, sizeof block);
  if (got <= 0) {
    return false;
  }
  seen.append(block, static_cast<std::size_t>(got));
  return true;
}

long writesMadeBy(pid_t pid) {
  FILE* io = std::fopen(("/proc/" + std::to_string(pid) + "/io").c_str(), "r");
  long writes = -1;
  char line[128];
  while (io != nullptr && std::fgets(line, sizeof line, io) != nullptr) {
    std::sscanf(line, "syscw: %ld", &writes);
  }
  if (io != nullptr) {
    std::fclose(io);
  }
  return writes;
}

void stop(pid_t pid, int terminal) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(terminal);
}

// Every program's prompt for m holds these bytes, whatever its encoding. (Wine's console draws
// the closing space as a move of the cursor.)
constexpr std::string_view CardPrompt = "m =";

// Wine's console leaves line mode only once the program reads, a moment after the prompt shows;
// keys typed before that would be read as a plain line.
void waitForWineConsole(int terminal, const std::string& seen) {
  if (seen.find('\x1B') == std::string::npos) {
    return;
  }
  termios mode{};
  while (tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & ICANON) != 0) {
    usleep(1000);
  }
}

Measure runDialogue(const std::string& command, const std::string& answers) {
  int terminal = -1;
  const pid_t pid = startAtTerminal(wordsOf(command), terminal);
  std::string seen;
  while (seen.find(CardPrompt) == std::string::npos) {
    if (!drain(terminal, seen)) {
      std::fprintf(stderr, "no prompt from %s\n", command.c_str());
      std::exit(1);
    }
  }
  waitForWineConsole(terminal, seen);
  const std::size_t before = seen.size();
  const Clock::time_point typed = Clock::now();
  const std::string keys = answers + "\r";
  if (write(terminal, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    std::exit(1);
  }
  // Only what arrived since the last look is searched, so the reader keeps up with the screen.
  for (std::size_t searched = before; seen.find(CardPrompt, searched) == std::string::npos;) {
    searched = std::max(before, seen.size() - (CardPrompt.size() - 1));
    if (!drain(terminal, seen)) {
      std::fprintf(stderr, "%s ended early\n", command.c_str());
      std::exit(1);
    }
  }
  Measure measure{std::chrono::duration<double>(Clock::now() - typed).count(), writesMadeBy(pid),
                  seen.size() - before};
  stop(pid, terminal);
  return measure;
}

Measure runFloor(const std::string& floor, const std::string& sample, std::size_t bytes) {
  int terminal = -1;
  const Clock::time_point started = Clock::now();
  const pid_t pid = startAtTerminal(
      {floor, std::to_string(bytes), std::to_string(TerminalGatherSize), sample}, terminal);
  std::string seen;
  while (drain(terminal, seen)) {
  }
  Measure measure{std::chrono::duration<double>(Clock::now() - started).count(), 0, seen.size()};
  waitpid(pid, nullptr, 0);
  close(terminal);
  return measure;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s ROUNDS ANSWERS FLOOR SAMPLE PROGRAM...\n", argv[0]);
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  const std::string answers = argv[2];
  const std::string floor = argv[3];
  const std::string sample = argv[4];
  const std::vector<std::string> programs(argv + 5, argv + argc);
  std::vector<std::vector<double>> seconds(programs.size() + 1);
  std::vector<Measure> last(programs.size() + 1);
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t turn = 0; turn < programs.size(); ++turn) {
      const std::size_t p = (turn + static_cast<std::size_t>(round)) % programs.size();
      last[p] = runDialogue(programs[p], answers);
      seconds[p].push_back(last[p].seconds);
    }
    if (floor != "-") {
      const std::size_t p = programs.size();
      last[p] = runFloor(floor, sample, last[0].bytes);
      seconds[p].push_back(last[p].seconds);
    }
  }
  // One line a program: answers, program, median seconds, ratio to the last program (the
  // reference), writes, bytes.
  const double reference = median(seconds[programs.size() - 1]);
  for (std::size_t p = 0; p < programs.size(); ++p) {
    std::printf("%s\t%s\t%.4f\t%.3f\t%ld\t%zu\n", answers.c_str(), programs[p].c_str(),
                median(seconds[p]), median(seconds[p]) / reference, last[p].writes, last[p].bytes);
  }
  if (floor != "-") {
    const std::size_t p = programs.size();
    std::printf("%s\tfloor\t%.4f\t%.3f\t-\t%zu\n", answers.c_str(), median(seconds[p]),
                median(seconds[p]) / reference, last[p].bytes);
  }
  return 0;
}
