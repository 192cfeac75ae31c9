#include "process_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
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

void closeIfOpen(int& fd) {
  if (fd != -1) {
    close(fd);
    fd = -1;
  }
}

std::string failure(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

int waitOrKill(pid_t pid) {
  for (int waited = 0; waited < PatienceMs; waited += 10) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return status;
    }
    usleep(10 * 1000);
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

}  // namespace

// The descriptors the program gets are opened here and closed once it has them; those the test
// keeps are the Process's. Each is opened close-on-exec, so the program holds no other end of a
// pipe and sees its end when the test closes its own.
Process::Process(const Launch& launch) {
  int in = -1;
  int out = -1;
  int errors = -1;
  int ends[2];
  switch (launch.input) {
    case Input::file:
      inputFile_ = temporaryFile(launch.typed);
      in = open(inputFile_.c_str(), O_RDONLY | O_CLOEXEC);
      break;
    case Input::pipe:
      if (pipe2(ends, O_CLOEXEC) != 0) {
        problem = failure("cannot make the input pipe");
        break;
      }
      in = ends[0];
      inputPipe_ = fcntl(ends[0], F_DUPFD_CLOEXEC, 0);
      typing = ends[1];
      if (!give(launch.typed)) {
        problem = failure("cannot write the input pipe");
      }
      break;
    case Input::path:
      in = open(launch.inputPath, O_RDONLY | O_CLOEXEC);
      break;
    case Input::terminal:
      break;
  }
  switch (launch.output) {
    case Output::file:
      outputFile_ = temporaryFile("");
      out = open(outputFile_.c_str(), O_WRONLY | O_CLOEXEC);
      break;
    case Output::pipe:
    case Output::nonBlockingPipe:
      if (pipe2(ends, O_CLOEXEC) != 0) {
        problem = failure("cannot make the output pipe");
        break;
      }
      output = ends[0];
      out = ends[1];
      if (launch.output == Output::nonBlockingPipe) {
        makeNonBlocking(out);
      }
      break;
    case Output::path:
      out = open(launch.outputPath, O_WRONLY | O_TRUNC | O_CLOEXEC);
      break;
    case Output::terminal:
      break;
  }
  const bool atTerminal = launch.input == Input::terminal || launch.output == Output::terminal;
  if (!atTerminal) {
    errorsFile_ = temporaryFile("");
    errors = open(errorsFile_.c_str(), O_WRONLY | O_CLOEXEC);
  }
  const bool ready = problem.empty() && (in != -1 || launch.input == Input::terminal) &&
                     (out != -1 || launch.output == Output::terminal) &&
                     (errors != -1 || atTerminal);
  if (ready) {
    const char* locale = launch.locale != nullptr ? launch.locale
                         : atTerminal             ? "C.UTF-8"
                                                  : nullptr;
    std::vector<char*> argv = commandLine(launch.arguments);
    pid = atTerminal ? forkpty(&terminal, nullptr, nullptr, nullptr) : fork();
    if (pid == 0) {
      defaultSignals();
      // The program's language, and the C library's for the system's words, follow these (wine's
      // also LANGUAGE), so that a test in English does not depend on the locale it was started in.
      for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG", "LANGUAGE"}) {
        unsetenv(variable);
      }
      if (locale != nullptr) {
        setenv("LC_ALL", locale, 1);
      }
      for (const auto& [fd, standard] : {std::pair{in, STDIN_FILENO}, std::pair{out, STDOUT_FILENO},
                                         std::pair{errors, STDERR_FILENO}}) {
        if (fd != -1) {
          dup2(fd, standard);
        }
      }
      if (launch.prepare != nullptr) {
        launch.prepare();
      }
      execvp(argv[0], argv.data());
      _exit(127);
    }
    if (pid == -1) {
      problem = failure("cannot start the program");
    }
  } else if (problem.empty()) {
    problem = failure("cannot open the program's standard streams");
  }
  closeIfOpen(in);
  closeIfOpen(out);
  closeIfOpen(errors);
}

Process::~Process() {
  if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  for (int* fd : {&typing, &output, &terminal, &inputPipe_}) {
    closeIfOpen(*fd);
  }
  for (const std::string* path : {&inputFile_, &outputFile_, &errorsFile_}) {
    if (!path->empty()) {
      unlink(path->c_str());
    }
  }
}

bool Process::started() const {
  return pid > 0;
}

bool Process::give(std::string_view bytes) {
  return write(typing, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

void Process::endInput() {
  closeIfOpen(typing);
}

void Process::stopReading() {
  closeIfOpen(output);
}

int Process::wait() {
  int status = -1;
  if (pid > 0) {
    waitpid(pid, &status, 0);
    pid = -1;
  }
  return status;
}

int Process::waitOrKill() {
  if (pid <= 0) {
    return -1;
  }
  const int status = ::waitOrKill(pid);
  pid = -1;
  return status;
}

std::string Process::written() const {
  return outputFile_.empty() ? "" : contentsOf(outputFile_);
}

std::string Process::errors() const {
  return errorsFile_.empty() ? "" : contentsOf(errorsFile_);
}

std::string Process::unread() const {
  std::string left;
  if (inputPipe_ != -1) {
    while (bytesIn(inputPipe_) > 0 && readMore(inputPipe_, left, 0)) {
    }
  }
  return left;
}

Finished runToTheEnd(const Launch& launch) {
  Process process(launch);
  if (!process.started()) {
    ADD_FAILURE() << process.problem;
    return {"", "", -1, ""};
  }
  process.endInput();
  std::string piped;
  if (process.output != -1) {
    EXPECT_TRUE(readToEnd(process.output, piped)) << "the program was still writing";
  }
  const int status = process.wait();
  return {process.written() + piped, process.errors(), status, process.unread()};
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

bool readUntil(int fd, std::string& seen, std::string_view wanted, int waitMs) {
  while (seen.find(wanted) == std::string::npos) {
    if (!readMore(fd, seen, waitMs)) {
      return false;
    }
  }
  return true;
}

// The patience runs over the whole read, not between two pieces: a program that never notices
// an interrupt may write for minutes without a pause. How much one that does notice writes before
// it stops depends on how soon the system hands it the interrupt (under wine, a thread of its
// own on a busy machine), so only the start of it is kept.
bool readToEnd(int fd, std::string& seen, std::size_t kept) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PatienceMs);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    char block[4096];
    if (poll(&ready, 1, PatienceMs) <= 0) {
      return false;
    }
    const ssize_t got = read(fd, block, sizeof block);
    if (got <= 0) {
      return got == 0;
    }
    const std::size_t room = kept - std::min(kept, seen.size());
    seen.append(block, std::min(room, static_cast<std::size_t>(got)));
  }
  return false;
}

std::size_t bytesIn(int pipeEnd) {
  int count = 0;
  return ioctl(pipeEnd, FIONREAD, &count) == 0 ? static_cast<std::size_t>(count) : 0;
}

void makeNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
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

std::vector<int> interruptSignals() {
  if (runsUnderWine()) {
    return {SIGINT};
  }
  return {SIGINT, SIGTERM, SIGHUP};
}

bool endedBy(int status, int signal) {
  return signal == SIGINT ? endedByCtrlC(status) : endedBySignal(status, signal);
}

std::string howItEnded(int status) {
  if (WIFEXITED(status)) {
    return "exited with status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
    // Wine's server also kills a process that is slow to go once its last thread has ended.
    return "killed: still running after the test's patience, or slow to go under wine";
  }
  if (WIFSIGNALED(status)) {
    return std::string("ended by ") + strsignal(WTERMSIG(status));
  }
  return "status " + std::to_string(status);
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

// However late the looks come, they see that state or none.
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

namespace {

// The same as waitsForInput, once the program has read more than it had when it was given more.
bool waitsForInputAfter(pid_t pid, long long bytesReadBefore) {
  return waitUntil([&] { return activityOf(pid).bytesRead > bytesReadBefore; }) && staysAsleep(pid);
}

}  // namespace

// An input pipe emptied says the program has read what it was given; where its output never
// makes it wait, sleeping after that is waiting for more.
bool waitsForInput(const Process& process) {
  return (process.typing == -1 || waitUntil([&] { return bytesIn(process.typing) == 0; })) &&
         staysAsleep(process.pid);
}

// Half the pipe is far more than the program holds back; asleep with more to write, it waits
// for room.
bool waitsOnAFullPipe(const Process& process) {
  const std::size_t capacity = static_cast<std::size_t>(fcntl(process.output, F_GETPIPE_SZ));
  return waitUntil([&] { return bytesIn(process.output) >= capacity / 2; }) &&
         staysAsleep(process.pid);
}

SignalSets signalsOf(pid_t pid) {
  SignalSets sets{0, 0, 0};
  const std::string status = contentsOf("/proc/" + std::to_string(pid) + "/status");
  const auto field = [&](const char* name) {
    const std::size_t at = status.find(name);
    return at == std::string::npos
               ? 0ULL
               : std::strtoull(status.c_str() + at + std::strlen(name), nullptr, 16);
  };
  sets.pending = field("\nSigPnd:") | field("\nShdPnd:");
  sets.caught = field("\nSigCgt:");
  sets.ignored = field("\nSigIgn:");
  return sets;
}

bool tookSignal(pid_t pid, int signal) {
  return waitUntil([&] { return !holds(signalsOf(pid).pending, signal); });
}

int waitWithinProcessorTime(Process& run, long long mostMs, long long& usedMs) {
  const long long ticksPerSecond = sysconf(_SC_CLK_TCK);
  int status = 0;
  rusage used{};
  while (wait4(run.pid, &status, WNOHANG, &used) == 0) {
    if (activityOf(run.pid).cpuTicks * 1000 >= mostMs * ticksPerSecond) {
      kill(run.pid, SIGKILL);
      wait4(run.pid, &status, 0, &used);
      break;
    }
    usleep(10 * 1000);
  }
  run.pid = -1;
  const auto ms = [](const timeval& time) {
    return static_cast<long long>(time.tv_sec) * 1000 + time.tv_usec / 1000;
  };
  usedMs = ms(used.ru_utime) + ms(used.ru_stime);
  return status;
}

SignalGate::SignalGate(Process& run) : run_(run) {
  if (ptrace(PTRACE_SEIZE, run.pid, nullptr, nullptr) != 0) {
    problem = failure("the program cannot be traced");
  }
}

// A gate that never held the program leaves it to its Process: killing it here would leave the
// test a pid of -1, and a signal sent to that goes to every process the test may signal.
SignalGate::~SignalGate() {
  if (holding() && run_.pid > 0) {
    kill(run_.pid, SIGKILL);
    for (int got = 0; waitpid(run_.pid, &got, __WALL) == run_.pid && WIFSTOPPED(got);) {
      ptrace(PTRACE_CONT, run_.pid, nullptr, nullptr);
    }
    run_.pid = -1;
  }
}

bool SignalGate::holding() const {
  return problem.empty();
}

bool SignalGate::owesTick() const {
  return tickOwed_;
}

int SignalGate::look() {
  if (run_.pid <= 0) {
    return 0;
  }
  if (tickOwed_) {
    tickOwed_ = false;
    kill(run_.pid, SIGALRM);
  }
  int got = 0;
  if (waitpid(run_.pid, &got, WNOHANG | __WALL) != run_.pid) {
    return -1;
  }
  if (!WIFSTOPPED(got)) {
    status = got;
    run_.pid = -1;
    return 0;
  }
  const int signal = WSTOPSIG(got);
  // A stop of the whole process (SIGSTOP let through) is the system's, not a signal to take.
  if (got >> 16 == PTRACE_EVENT_STOP) {
    ptrace(PTRACE_CONT, run_.pid, nullptr, nullptr);
    return -1;
  }
  // A write that a tick cuts short has counted what it wrote by then: the program's own measure.
  if (readerKeepsUp && signal == SIGALRM && ticks > 0 &&
      activityOf(run_.pid).bytesWritten <= writtenAtTickBefore_) {
    ptrace(PTRACE_CONT, run_.pid, nullptr, nullptr);
    tickOwed_ = true;
    return -1;
  }
  held_ = signal;
  return signal;
}

int SignalGate::next(const std::function<bool()>& meanwhile) {
  for (int waited = 0; waited < PatienceMs;) {
    const int signal = look();
    if (signal != -1) {
      return signal;
    }
    if (!meanwhile) {
      usleep(10 * 1000);
    }
    waited += meanwhile && meanwhile() ? 1 : 10;
  }
  return -1;
}

void SignalGate::pass() {
  if (held_ == SIGALRM || ticks == 0) {
    writtenAtTickBefore_ = writtenAtTick_;
    writtenAtTick_ = activityOf(run_.pid).bytesWritten;
  }
  if (held_ == SIGALRM) {
    ++ticks;
  }
  ptrace(PTRACE_CONT, run_.pid, nullptr, held_);
  held_ = 0;
}

int SignalGate::passUntilEnd(const std::function<bool()>& meanwhile) {
  for (int signal; (signal = next(meanwhile)) != 0;) {
    if (signal == -1) {
      return -1;
    }
    pass();
  }
  return status;
}

std::size_t runLength(int m, int n) {
  const std::size_t deckWidth = 5 * static_cast<std::size_t>(m) + (m == 100000 ? 1 : 0);
  std::size_t length = banner.size() + askM.size() + askN.size() + before.size() + deckWidth;
  for (int k = 1; k <= n; ++k) {
    length += trial(k).size() + deckWidth;
  }
  return length + ending.size();
}

bool toldOneFailure(const std::string& errors, std::string_view what) {
  const std::string told = "deal-under: " + std::string(what) + ": ";
  return errors.size() > told.size() + 1 && errors.compare(0, told.size(), told) == 0 &&
         errors.find('\n') == errors.size() - 1;
}

// Wine draws the console through control sequences, hiding the cursor around each write and
// moving it over a prompt's closing space.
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

// The programs under test read the machine's locales, which this test's own C library may not
// (a big-endian one under qemu-user cannot).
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

TerminalSession::TerminalSession(const Launch& launch) : Process(launch) {}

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

// The lines are the run's own texts in UTF-8, as a file asked for Linux text gets them, less a
// prompt's closing space, which wine's console moves the cursor over rather than writing.
testing::AssertionResult TerminalSession::showsFiveCardsTwoTrials() {
  const std::string run =
      asLinuxText(fiveCardsTwoTrials.substr(banner.size() + askM.size() + askN.size()));
  for (std::size_t at = 0, end = 0; at < run.size(); at = end + 1) {
    end = std::min(run.find('\n', at), run.size());
    std::string line = run.substr(at, end - at);
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty() && !shows(line)) {
      return testing::AssertionFailure() << "not shown: \"" << line << "\"; " << screenTail();
    }
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult TerminalSession::answersFiveCardsTwoTrials() {
  const auto notShown = [&](std::string_view text) {
    return testing::AssertionFailure() << "not shown: \"" << text << "\"; " << screenTail();
  };
  for (std::string_view prompt : {"Ctrl+Cで終了します", "カード枚数：m ="}) {
    if (!shows(prompt)) {
      return notShown(prompt);
    }
  }
  letTheConsoleSettle();
  if (!type("5\r") || !shows("試行回数：n =")) {
    return notShown("試行回数：n =");
  }
  if (!type("2\r")) {
    return testing::AssertionFailure() << "cannot type at the terminal";
  }
  return showsFiveCardsTwoTrials();
}

// Wine's console leaves line mode only once the program first reads; from then on, as for a
// native program, the program waits once it has read what was typed and sleeps.
void TerminalSession::waitUntilReading() {
  if (runsUnderWine()) {
    waitUntilOutOfLineMode();
  }
  EXPECT_TRUE(bytesReadBeforeTyping < 0 ? staysAsleep(pid)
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
  waitUntil([&] {
    termios mode{};
    return tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & ICANON) == 0;
  });
}

bool TerminalSession::stopWhileComputing() {
  // Three hundredths of a second of the processor's time with no output: far longer than any
  // gap between two pieces of a deck, a third or less of a trial at the largest deck (about a
  // tenth of a second, dealt in passes).
  constexpr long long ComputingTicks = 3;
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
