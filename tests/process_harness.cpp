#include "process_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>

namespace {

// The program to run and its arguments.
std::vector<std::string> programCommand;

std::vector<char*> commandLine(const Arguments& arguments) {
  std::vector<char*> argv;
  for (std::string& word : programCommand) {
    argv.push_back(word.data());
  }
  for (const std::string& word : arguments) {
    argv.push_back(const_cast<char*>(word.c_str()));  // exec changes none of them
  }
  argv.push_back(nullptr);
  return argv;
}

// The program starts as from an interactive shell: every signal takes its default action and
// none is blocked, whatever the test runner was given.
void defaultSignals() {
  for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) {
    std::signal(signal, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

// Starts the program on the given descriptors; `prepare`, when given, runs in the new process
// just before the program does, to hand it a limit or descriptor state a parent might.
pid_t start(int input, int output, int errors, void (*prepare)(), const Arguments& arguments) {
  std::vector<char*> argv = commandLine(arguments);
  const pid_t pid = fork();
  if (pid == 0) {
    defaultSignals();
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(errors, STDERR_FILENO);
    if (prepare != nullptr) {
      prepare();
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

std::string temporaryFile(std::string_view contents) {
  char path[] = "/tmp/deal-under-test-XXXXXX";
  const int fd = mkstemp(path);
  if (write(fd, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size())) {
    ADD_FAILURE() << "cannot write " << path;
  }
  close(fd);
  return path;
}

std::string contentsOf(const std::string& path) {
  std::string contents;
  const int fd = open(path.c_str(), O_RDONLY);
  char block[4096];
  for (ssize_t got; (got = read(fd, block, sizeof block)) > 0;) {
    contents.append(block, static_cast<std::size_t>(got));
  }
  close(fd);
  return contents;
}

// Input from a file, output and errors to files, unless redirected.
Finished runWithFiles(std::string_view typed, Redirection redirection, const Arguments& arguments) {
  const std::string inputPath = temporaryFile(typed);
  const std::string ownOutput = temporaryFile("");
  const std::string errorsPath = temporaryFile("");
  const int in =
      open(redirection.input ? redirection.input : inputPath.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = open(redirection.output ? redirection.output : ownOutput.c_str(),
                       O_WRONLY | O_TRUNC | O_CLOEXEC);
  const int errors = open(errorsPath.c_str(), O_WRONLY | O_CLOEXEC);
  const pid_t pid = start(in, out, errors, redirection.prepare, arguments);
  close(in);
  close(out);
  close(errors);
  EXPECT_NE(pid, -1);
  Finished finished{"", "", pid == -1 ? -1 : waitFor(pid)};
  finished.output = contentsOf(ownOutput);
  finished.errors = contentsOf(errorsPath);
  for (const std::string& path : {inputPath, ownOutput, errorsPath}) {
    unlink(path.c_str());
  }
  return finished;
}

// Adds what arrives next to `seen`; false when nothing comes in time or the other end closed.
bool readMore(int fd, std::string& seen, int waitMs) {
  pollfd ready{fd, POLLIN, 0};
  char block[4096];
  ssize_t got = 0;
  if (poll(&ready, 1, waitMs) <= 0 || (got = read(fd, block, sizeof block)) <= 0) {
    return false;
  }
  seen.append(block, static_cast<std::size_t>(got));
  return true;
}

// Reads what arrives until `wanted` has been seen or the wait runs out.
bool readUntil(int fd, std::string& seen, std::string_view wanted, int waitMs) {
  while (seen.find(wanted) == std::string::npos) {
    if (!readMore(fd, seen, waitMs)) {
      return false;
    }
  }
  return true;
}

void readAll(int fd, std::string& seen) {
  while (readMore(fd, seen, PatienceMs)) {
  }
}

bool exitedWith(int status, int code) {
  return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

// The Windows build runs under wine.
bool runsUnderWine() {
  const std::string& program = programCommand.back();
  return program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0;
}

bool runsNatively() {
  return programCommand.size() == 1;
}

bool endedBySignal(int status, int signal) {
  return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

// Wine reports the status of a program that Ctrl+C ended, STATUS_CONTROL_C_EXIT (0xC000013A),
// by its low byte.
bool endedByCtrlC(int status) {
  return runsUnderWine() ? exitedWith(status, 0x3A) : endedBySignal(status, SIGINT);
}

ProcessActivity activityOf(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  ProcessActivity activity{'?', -1, -1, -1};
  const std::string stat = contentsOf(proc + "/stat");
  const std::size_t afterName = stat.rfind(") ");
  if (afterName == std::string::npos) {
    return activity;
  }
  // From the state on: state, ppid, pgrp, session, tty, tpgid, flags, four fault counts, then
  // user and system time.
  long long userTicks = 0;
  long long systemTicks = 0;
  if (std::sscanf(stat.c_str() + afterName + 2,
                  "%c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lld %lld", &activity.state,
                  &userTicks, &systemTicks) == 3) {
    activity.cpuTicks = userTicks + systemTicks;
  }
  const std::string io = contentsOf(proc + "/io");
  const char* read = std::strstr(io.c_str(), "rchar: ");
  const char* written = std::strstr(io.c_str(), "wchar: ");
  if (read != nullptr && written != nullptr) {
    activity.bytesRead = std::atoll(read + 7);
    activity.bytesWritten = std::atoll(written + 7);
  }
  return activity;
}

// Five looks in a row 20 ms apart see the process asleep, neither reading nor writing. However
// late the looks come, they see that state or none.
bool staysAsleep(pid_t pid) {
  ProcessActivity last = activityOf(pid);
  for (int waited = 0, inARow = 0; waited < PatienceMs; waited += 20) {
    usleep(20 * 1000);
    const ProcessActivity now = activityOf(pid);
    const bool still = now.state == 'S' && now.bytesRead == last.bytesRead &&
                       now.bytesWritten == last.bytesWritten;
    inARow = still ? inARow + 1 : 0;
    if (inARow == 5) {
      return true;
    }
    last = now;
  }
  return false;
}

// Waits until the program has taken everything it was given and waits for more: where its
// output never makes it wait, sleeping is waiting for input.
bool waitsForInput(pid_t pid) {
  return staysAsleep(pid);
}

namespace {

// The same, once the program has read more than it had when it was given more.
bool waitsForInputAfter(pid_t pid, long long bytesReadBefore) {
  for (int waited = 0; activityOf(pid).bytesRead <= bytesReadBefore; waited += 10) {
    if (waited >= PatienceMs) {
      return false;
    }
    usleep(10 * 1000);
  }
  return waitsForInput(pid);
}

}  // namespace

int waitOrKill(pid_t pid) {
  for (int waited = 0; waited < PatienceMs; waited += 10) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return status;
    }
    usleep(10 * 1000);
  }
  kill(pid, SIGKILL);
  return waitFor(pid);
}

// The length of one run's output, cards 1..m in every deck, up to the end of the input.
std::size_t runLength(int m, int n) {
  const std::size_t deckWidth = 5 * static_cast<std::size_t>(m) + (m == 100000 ? 1 : 0);
  std::size_t length = banner.size() + askM.size() + askN.size() + before.size() + deckWidth;
  for (int k = 1; k <= n; ++k) {
    length += trial(k).size() + deckWidth;
  }
  return length + ending.size();
}

// One line on standard error, after the program's name, says what failed and why.
bool toldOneFailure(const std::string& errors, std::string_view what) {
  const std::string told = "deal-under: " + std::string(what) + ": ";
  return errors.size() > told.size() + 1 && errors.compare(0, told.size(), told) == 0 &&
         errors.find('\n') == errors.size() - 1;
}

void makeNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// The program on a file holding `input`, its output into a new pipe; `prepare` as for start().
PipedRun startIntoPipe(std::string_view input, bool nonBlockingOutput, void (*prepare)(),
                       const Arguments& arguments) {
  int fromProgram[2];
  if (pipe2(fromProgram, O_CLOEXEC) != 0) {
    return {};
  }
  if (nonBlockingOutput) {
    makeNonBlocking(fromProgram[1]);
  }
  const std::string inputPath = temporaryFile(input);
  const int in = open(inputPath.c_str(), O_RDONLY | O_CLOEXEC);
  const PipedRun run{start(in, fromProgram[1], STDERR_FILENO, prepare, arguments), fromProgram[0]};
  close(in);
  close(fromProgram[1]);
  unlink(inputPath.c_str());
  return run;
}

void startWaiting(WaitingRun& run, std::string_view typed, void (*prepare)()) {
  int toProgram[2];
  ASSERT_EQ(pipe2(toProgram, O_CLOEXEC), 0);
  ASSERT_EQ(write(toProgram[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  run.outputPath = temporaryFile("");
  const int out = open(run.outputPath.c_str(), O_WRONLY | O_CLOEXEC);
  run.pid = start(toProgram[0], out, STDERR_FILENO, prepare);
  run.typing = toProgram[1];
  close(toProgram[0]);
  close(out);
  ASSERT_NE(run.pid, -1);
}

// What a terminal shows: the text without its control sequences. Wine draws the console
// through them, hiding the cursor around each write and moving it over a prompt's closing space.
std::string shownText(std::string_view raw) {
  std::string shown;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\x1B' || i + 1 == raw.size() || raw[i + 1] != '[') {
      shown += raw[i];
      continue;
    }
    for (i += 2; i < raw.size() && (raw[i] < '@' || raw[i] > '~'); ++i) {
    }
  }
  return shown;
}

namespace {

// A locale's name as `locale -a` spells it: "ja_jp.utf8" for "ja_JP.UTF-8".
std::string localeKey(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c != '-') {
      key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return key;
}

}  // namespace

// Whether the machine has the locale, as its `locale -a` lists it: the programs under test read
// the machine's locales, which this test's own C library may not (a big-endian one under
// qemu-user cannot).
bool localeInstalled(std::string_view name) {
  FILE* list = popen("locale -a", "r");
  if (list == nullptr) {
    return false;
  }
  bool found = false;
  for (char line[256]; std::fgets(line, sizeof line, list) != nullptr;) {
    found = found || localeKey(std::string_view(line, std::strcspn(line, "\n"))) == localeKey(name);
  }
  pclose(list);
  return found;
}

std::string localeTestName(const testing::TestParamInfo<const char*>& info) {
  return info.index == 0 ? "Utf8" : "Japanese";
}

WaitingRun::~WaitingRun() {
  if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  close(typing);
  unlink(outputPath.c_str());
}

TerminalSession::TerminalSession(const char* language, void (*prepare)(), const char* outputPath,
                                 const Arguments& arguments) {
  std::vector<char*> argv = commandLine(arguments);
  pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    defaultSignals();
    setenv("LC_ALL", language, 1);
    if (prepare != nullptr) {
      prepare();
    }
    if (outputPath != nullptr) {
      dup2(open(outputPath, O_WRONLY | O_TRUNC), STDOUT_FILENO);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
}

TerminalSession::~TerminalSession() {
  if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (terminal != -1) {
    close(terminal);
  }
}

bool TerminalSession::type(std::string_view keys) {
  bytesReadBeforeTyping = activityOf(pid).bytesRead;
  return write(terminal, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
}

bool TerminalSession::shows(std::string_view text) {
  for (;;) {
    const std::string shown = shownText(seen);
    const std::size_t at = shown.find(text, matched);
    if (at != std::string::npos) {
      matched = at + text.size();
      return true;
    }
    if (!readMore(terminal, seen, PatienceMs)) {
      return false;
    }
  }
}

// Wine's console leaves line mode only once the program first reads; from then on, as for a
// native program, the program waits once it has read what was typed and sleeps.
void TerminalSession::waitUntilReading() {
  if (runsUnderWine()) {
    waitUntilOutOfLineMode();
  }
  EXPECT_TRUE(bytesReadBeforeTyping < 0 ? waitsForInput(pid)
                                        : waitsForInputAfter(pid, bytesReadBeforeTyping))
      << screenTail();
  bytesReadBeforeTyping = -1;
}

void TerminalSession::letTheConsoleSettle() {
  if (seen.find('\x1B') != std::string::npos) {
    waitUntilOutOfLineMode();
  }
}

void TerminalSession::waitUntilOutOfLineMode() {
  for (int waited = 0; waited < PatienceMs; waited += 10) {
    termios mode{};
    if (tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & ICANON) == 0) {
      return;
    }
    usleep(10000);
  }
}

bool TerminalSession::stopWhileComputing() {
  // A tenth of a second of the processor's time with no output: far longer than any gap
  // between two pieces of a deck, far shorter than a trial at the largest deck.
  constexpr long long ComputingTicks = 10;
  long long quietSince = activityOf(pid).cpuTicks;
  for (int waited = 0; waited < PatienceMs; waited += 10) {
    if (readMore(terminal, seen, 10)) {
      quietSince = activityOf(pid).cpuTicks;
      continue;
    }
    const long long cpuTicks = activityOf(pid).cpuTicks;
    if (cpuTicks < 0 || shownText(seen).find("Ctrl+C", matched) != std::string::npos) {
      return false;  // ended, or done and asking again
    }
    if (cpuTicks - quietSince >= ComputingTicks) {
      return kill(pid, SIGSTOP) == 0;
    }
  }
  return false;
}

void TerminalSession::showsNothingMore() {
  while (readMore(terminal, seen, 200)) {
  }
}

std::string TerminalSession::screenTail() const {
  const std::string shown = shownText(seen);
  return "the screen ends in: \"" +
         shown.substr(shown.size() - std::min<std::size_t>(shown.size(), 200)) + "\"";
}

int TerminalSession::end() {
  const int status = waitFor(pid);
  pid = -1;
  return status;
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc < 2 && !GTEST_FLAG_GET(list_tests)) {
    std::fprintf(stderr, "usage: %s [test options] program [its arguments]\n", argv[0]);
    return 2;
  }
  programCommand.assign(argv + 1, argv + argc);
  // A program that ends too early fails its test rather than ending the suite by SIGPIPE; the
  // program itself starts with the default action.
  std::signal(SIGPIPE, SIG_IGN);
  return RUN_ALL_TESTS();
}
