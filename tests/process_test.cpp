// Runs the built program as a user would: input from a file, a pipe or a terminal, output to a
// file, a pipe, a terminal or a full disk. The program's command comes after the test options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "written_texts.h"

namespace {

std::vector<std::string> programCommand;

const std::string fiveCardsTwoTrials = banner + askM + askN + before + "    1    2    3    4    5" +
                                       trial(1) + "    2    4    5    3    1" + trial(2) +
                                       "    4    3    1    5    2" + ending;

// Everything in tests stays bounded: a program that stops answering fails the test, it does
// not hang it.
constexpr int PatienceMs = 20000;

std::vector<char*> commandLine() {
  std::vector<char*> argv;
  for (std::string& word : programCommand) {
    argv.push_back(word.data());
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

// Starts the program on the given descriptors; `prepare`, when given, runs in the new process
// just before the program does, to hand it a limit or descriptor state a parent might.
pid_t start(int input, int output, int errors = STDERR_FILENO, void (*prepare)() = nullptr) {
  std::vector<char*> argv = commandLine();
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

struct Finished {
  std::string output;
  std::string errors;
  int status;
};

// Where the program's standard streams go instead of the test's own files.
struct Redirection {
  const char* input = nullptr;   // instead of a file holding what is typed
  const char* output = nullptr;  // instead of a file the test reads back
  void (*prepare)() = nullptr;   // see start()
};

// Input from a file, output and errors to files, unless redirected.
Finished runWithFiles(std::string_view typed, Redirection redirection = {}) {
  const std::string inputPath = temporaryFile(typed);
  const std::string ownOutput = temporaryFile("");
  const std::string errorsPath = temporaryFile("");
  const int in =
      open(redirection.input ? redirection.input : inputPath.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = open(redirection.output ? redirection.output : ownOutput.c_str(),
                       O_WRONLY | O_TRUNC | O_CLOEXEC);
  const int errors = open(errorsPath.c_str(), O_WRONLY | O_CLOEXEC);
  const pid_t pid = start(in, out, errors, redirection.prepare);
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
bool readUntil(int fd, std::string& seen, std::string_view wanted, int waitMs = PatienceMs) {
  while (seen.find(wanted) == std::string::npos) {
    if (!readMore(fd, seen, waitMs)) {
      return false;
    }
  }
  return true;
}

bool exitedWith(int status, int code) {
  return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

// The Windows build runs under wine, which reports the status of a program that Ctrl+C ended,
// STATUS_CONTROL_C_EXIT (0xC000013A), by its low byte.
bool runsUnderWine() {
  const std::string& program = programCommand.back();
  return program.size() > 4 && program.compare(program.size() - 4, 4, ".exe") == 0;
}

bool endedByCtrlC(int status) {
  return runsUnderWine() ? exitedWith(status, 0x3A)
                         : WIFSIGNALED(status) && WTERMSIG(status) == SIGINT;
}

char processState(pid_t pid) {
  const std::string stat = contentsOf("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t afterName = stat.rfind(") ");
  return afterName == std::string::npos ? '?' : stat[afterName + 2];
}

// Waits until the program has taken everything it was given and waits for more: the process
// sleeps, as it does only while it waits for input, in five looks in a row 20 ms apart.
bool waitsForInput(pid_t pid) {
  for (int waited = 0, inARow = 0; waited < PatienceMs; waited += 20) {
    inARow = processState(pid) == 'S' ? inARow + 1 : 0;
    if (inARow == 5) {
      return true;
    }
    usleep(20 * 1000);
  }
  return false;
}

// Everything of the run of five cards and two trials up to and including the next question,
// as an interrupt there leaves it.
const std::string fiveCardsTwoTrialsThenWaiting =
    fiveCardsTwoTrials.substr(0, fiveCardsTwoTrials.size() - 2);

TEST(Files, RunGivesTheExactBytes) {
  const Finished finished = runWithFiles("5\n2\n");
  EXPECT_EQ(finished.output, fiveCardsTwoTrials);
  EXPECT_EQ(finished.errors, "");
  EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
}

TEST(Files, InputWithCrLfAndCtrlZReadsAsTyped) {
  const Finished finished = runWithFiles(
      "5\r\n2\r\n\x1A"
      "9\n9\n");
  EXPECT_EQ(finished.output, fiveCardsTwoTrials);
  EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
}

TEST(Files, BadAnswerIsRefusedAndAskedAgain) {
  const Finished finished = runWithFiles("abc\n1 0\n");
  EXPECT_EQ(finished.output, banner + askM + notANumber + askM + askN + before + "    1" + ending);
  EXPECT_EQ(finished.errors, "");
  EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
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

TEST(Files, LongRunsKeepEveryByte) {
  // The full deck also shows the program's stack holds it.
  const struct {
    int m;
    int n;
  } cases[] = {{1000, 7}, {100000, 1}};
  for (const auto& c : cases) {
    const Finished finished = runWithFiles(std::to_string(c.m) + " " + std::to_string(c.n) + "\n");
    EXPECT_EQ(finished.output.size(), runLength(c.m, c.n));
    EXPECT_EQ(finished.output.substr(finished.output.size() - ending.size()), ending);
    EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
  }
}

// One line on standard error, after the program's name, says what failed and why.
bool toldOneFailure(const std::string& errors, std::string_view what) {
  const std::string told = "deal-under: " + std::string(what) + ": ";
  return errors.size() > told.size() + 1 && errors.compare(0, told.size(), told) == 0 &&
         errors.find('\n') == errors.size() - 1;
}

TEST(Files, FailuresEndWithStatusOneAndSayWhy) {
  const struct {
    Redirection redirection;
    std::string_view what;
  } cases[] = {
      {{.output = "/dev/full"}, "cannot write standard output"},
      {{.input = "/"}, "cannot read standard input"},
  };
  for (const auto& c : cases) {
    const Finished finished = runWithFiles("5\n2\n", c.redirection);
    EXPECT_TRUE(exitedWith(finished.status, 1)) << c.what << ": " << finished.status;
    EXPECT_TRUE(toldOneFailure(finished.errors, c.what)) << finished.errors;
  }
}

TEST(Pipes, PromptsAreHeldUntilTheInputEnds) {
  int toProgram[2];
  int fromProgram[2];
  ASSERT_EQ(pipe2(toProgram, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(fromProgram, O_CLOEXEC), 0);
  const pid_t pid = start(toProgram[0], fromProgram[1]);
  ASSERT_NE(pid, -1);
  close(toProgram[0]);
  close(fromProgram[1]);

  std::string seen;
  ASSERT_EQ(write(toProgram[1], "5\n", 2), 2);
  EXPECT_FALSE(readUntil(fromProgram[0], seen, "=", 1000));
  ASSERT_EQ(write(toProgram[1], "2\n", 2), 2);
  EXPECT_FALSE(readUntil(fromProgram[0], seen, "=", 1000));
  EXPECT_EQ(seen, "");
  close(toProgram[1]);
  readUntil(fromProgram[0], seen, "\x01");  // everything, up to the end of output
  close(fromProgram[0]);
  EXPECT_EQ(seen, fiveCardsTwoTrials);
  EXPECT_TRUE(exitedWith(waitFor(pid), 0));
}

void makeNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

struct PipedRun {
  pid_t pid = -1;
  int output = -1;  // the read end of the program's output
};

// The program on a file holding `input`, its output into a new pipe.
PipedRun startIntoPipe(std::string_view input, bool nonBlockingOutput) {
  int fromProgram[2];
  if (pipe2(fromProgram, O_CLOEXEC) != 0) {
    return {};
  }
  if (nonBlockingOutput) {
    makeNonBlocking(fromProgram[1]);
  }
  const std::string inputPath = temporaryFile(input);
  const int in = open(inputPath.c_str(), O_RDONLY | O_CLOEXEC);
  const PipedRun run{start(in, fromProgram[1]), fromProgram[0]};
  close(in);
  close(fromProgram[1]);
  unlink(inputPath.c_str());
  return run;
}

TEST(PosixStreams, WaitsForANonBlockingOutputToDrain) {
  const PipedRun run = startIntoPipe("1000 200\n", true);
  ASSERT_NE(run.pid, -1);
  usleep(300 * 1000);  // long enough for the pipe to fill
  std::string seen;
  readUntil(run.output, seen, "\x01");  // everything, up to the end of output
  close(run.output);
  EXPECT_EQ(seen.size(), runLength(1000, 200));
  EXPECT_TRUE(exitedWith(waitFor(run.pid), 0));
}

// As other Unix tools do, the program ends by SIGPIPE once nobody reads its output.
TEST(PosixStreams, ClosedReaderEndsTheProgramBySigpipe) {
  const PipedRun run = startIntoPipe("1000 200\n", false);
  ASSERT_NE(run.pid, -1);
  close(run.output);
  const int status = waitFor(run.pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
}

// The program on a pipe that holds `typed` and stays open, so that it goes on to wait for more,
// with its output into a file.
struct WaitingRun {
  pid_t pid = -1;
  int typing = -1;  // the write end of the program's input
  std::string outputPath;
  ~WaitingRun() {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    close(typing);
    unlink(outputPath.c_str());
  }
};

void startWaiting(WaitingRun& run, std::string_view typed, void (*prepare)() = nullptr) {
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

// A descriptor that an earlier program left non-blocking has nothing to give yet, or no room
// yet: the program waits for it rather than taking that for a failure.
TEST(PosixStreams, WaitsForANonBlockingInput) {
  WaitingRun run;
  startWaiting(run, "", [] { makeNonBlocking(STDIN_FILENO); });
  usleep(300 * 1000);
  ASSERT_EQ(write(run.typing, "5 2\n", 4), 4);
  close(run.typing);
  run.typing = -1;
  EXPECT_TRUE(exitedWith(waitFor(run.pid), 0));
  EXPECT_EQ(contentsOf(run.outputPath), fiveCardsTwoTrials);
}

// Each signal that asks a program to stop, sent while it waits for an answer, leaves in the file
// everything up to and including the question, and ends the program by that signal.
TEST(PosixSignals, EachWritesOutWhatIsHeldThenEndsTheProgram) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    WaitingRun run;
    startWaiting(run, "5 2\n");
    ASSERT_TRUE(waitsForInput(run.pid));
    kill(run.pid, signal);
    const int status = waitFor(run.pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << ": " << status;
    EXPECT_EQ(contentsOf(run.outputPath), fiveCardsTwoTrialsThenWaiting) << signal;
  }
}

// As `nohup` starts it: a hangup it was told to ignore does not end it.
TEST(PosixSignals, AnIgnoredHangupStaysIgnored) {
  WaitingRun run;
  startWaiting(run, "5 2\n", [] { std::signal(SIGHUP, SIG_IGN); });
  ASSERT_TRUE(waitsForInput(run.pid));
  kill(run.pid, SIGHUP);
  usleep(200 * 1000);
  ASSERT_EQ(waitpid(run.pid, nullptr, WNOHANG), 0);
  ASSERT_EQ(write(run.typing, "1 0\n", 4), 4);
  close(run.typing);
  run.typing = -1;
  EXPECT_TRUE(exitedWith(waitFor(run.pid), 0));
}

// Interrupted in the middle of a trial at the largest deck, the program ends within a moment,
// long before the fifty trials asked for could have run, with what it had written so far.
TEST(PosixSignals, InterruptMidDealEndsPromptlyWithWhatWasWritten) {
  std::string startingDeck = banner + askM + askN + before;
  for (int card = 1; card <= 100000; ++card) {
    const std::string digits = std::to_string(card);
    startingDeck += std::string(5 - std::min<std::size_t>(digits.size(), 5), ' ') + digits;
  }
  WaitingRun run;
  startWaiting(run, "100000 50\n");
  // Once the file holds all of the starting deck but the 512 bytes still held, the first trial
  // is under way.
  for (int waited = 0; contentsOf(run.outputPath).size() + 512 < startingDeck.size(); ++waited) {
    ASSERT_LT(waited, PatienceMs);
    usleep(1000);
  }
  const auto sent = std::chrono::steady_clock::now();
  kill(run.pid, SIGTERM);
  const int status = waitFor(run.pid);
  const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - sent);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_LT(delay.count(), 5000);
  RecordProperty("delay_ms", static_cast<int>(delay.count()));
  // The starting deck and the first trial's header, cut where it stopped, then at most the
  // first two trials' decks.
  const std::string written = contentsOf(run.outputPath);
  const std::string begun = startingDeck + trial(1);
  const std::size_t compared = std::min(written.size(), begun.size());
  EXPECT_GE(written.size() + 512, startingDeck.size());
  EXPECT_EQ(written.substr(0, compared), begun.substr(0, compared));
  EXPECT_EQ(written.find(trial(3)), std::string::npos);
}

// The soft limit alone, as `ulimit -S -s` sets it, or the hard limit too.
void limitStack(rlim_t limit, bool hardToo) {
  rlimit stack{};
  getrlimit(RLIMIT_STACK, &stack);
  stack.rlim_cur = limit;
  if (hardToo) {
    stack.rlim_max = limit;
  }
  setrlimit(RLIMIT_STACK, &stack);
}

// qemu-user keeps the stack limit to itself: it tells a process that lowering it worked and
// leaves it as it was, so these tests cannot set the condition up under it.
class PosixLimits : public testing::Test {
 protected:
  void SetUp() override {
    rlimit before{};
    getrlimit(RLIMIT_STACK, &before);
    rlimit lowered = before;
    lowered.rlim_cur = 300 * 1024;
    rlimit after{};
    const bool lowers = setrlimit(RLIMIT_STACK, &lowered) == 0 &&
                        getrlimit(RLIMIT_STACK, &after) == 0 && after.rlim_cur == lowered.rlim_cur;
    setrlimit(RLIMIT_STACK, &before);
    if (!lowers) {
      GTEST_SKIP() << "the stack limit cannot be lowered here (as under qemu-user)";
    }
  }
};

// The deck needs 400 KB of stack, more than a small limit allows until the program raises it.
TEST_F(PosixLimits, SmallSoftStackLimitStillGivesEveryByte) {
  const Finished finished =
      runWithFiles("5 2\n", {.prepare = [] { limitStack(128 * 1024, false); }});
  EXPECT_EQ(finished.output, fiveCardsTwoTrials);
  EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
}

TEST_F(PosixLimits, StackHardLimitTooSmallEndsBeforeAnyOutput) {
  const Finished finished =
      runWithFiles("5 2\n", {.prepare = [] { limitStack(256 * 1024, true); }});
  EXPECT_EQ(finished.output, "");
  EXPECT_EQ(finished.errors,
            "deal-under: cannot raise the stack limit to the 1 MB the deck "
            "needs: Operation not permitted\n");
  EXPECT_TRUE(exitedWith(finished.status, 1)) << finished.status;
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

// A session at a terminal: the program sees a pseudo-terminal as its console. `language` is
// the locale, which gives the Windows build under wine its console code page.
struct TerminalSession {
  pid_t pid = -1;
  int terminal = -1;
  std::string seen;
  std::size_t matched = 0;  // what `shows` has already accounted for

  // `outputPath`, when given, takes the program's standard output instead of the terminal.
  explicit TerminalSession(const char* language = "C.UTF-8", void (*prepare)() = nullptr,
                           const char* outputPath = nullptr) {
    std::vector<char*> argv = commandLine();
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
  ~TerminalSession() {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (terminal != -1) {
      close(terminal);
    }
  }
  bool type(std::string_view keys) {
    return write(terminal, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
  }
  // Waits until `text` is on the screen after what was shown before (or, without `wait`,
  // whether it is there already).
  bool shows(std::string_view text, bool wait = true) {
    for (;;) {
      const std::string shown = shownText(seen);
      const std::size_t at = shown.find(text, matched);
      if (at != std::string::npos) {
        matched = at + text.size();
        return true;
      }
      if (!wait || !readMore(terminal, seen, PatienceMs)) {
        return false;
      }
    }
  }
  // Waits until the program waits for what is typed next. Wine's console shows nothing of
  // that: a second is given to it instead, once it has left line mode.
  void waitUntilReading() {
    if (!runsUnderWine()) {
      EXPECT_TRUE(waitsForInput(pid));
      return;
    }
    waitUntilOutOfLineMode();
    usleep(1000 * 1000);
  }
  // Wine's console, which draws through control sequences, takes the terminal out of line mode
  // only once the program first reads, a moment after the prompt is shown; keys typed before
  // that would be read as a plain line. A native program draws nothing and keeps line mode.
  void letTheConsoleSettle() {
    if (seen.find('\x1B') != std::string::npos) {
      waitUntilOutOfLineMode();
    }
  }
  void waitUntilOutOfLineMode() {
    for (int waited = 0; waited < PatienceMs; waited += 10) {
      termios mode{};
      if (tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & ICANON) == 0) {
        return;
      }
      usleep(10000);
    }
  }
  int end() {
    const int status = waitFor(pid);
    pid = -1;
    return status;
  }
};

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

// Under wine the locale sets the console's code page: 437 for the first, 932 (Japanese) for the
// second; a native program shows the same either way.
class Terminal : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!localeInstalled(GetParam())) {
      GTEST_SKIP() << "the locale " << GetParam() << " is not installed";
    }
  }
};

// Answers 5 and 2 at the prompts and checks the whole run and the next question.
void runFiveCardsTwoTrials(TerminalSession& session) {
  ASSERT_TRUE(session.shows("Ctrl+Cで終了します")) << session.seen;
  ASSERT_TRUE(session.shows("カード枚数：m =")) << session.seen;
  session.letTheConsoleSettle();
  ASSERT_TRUE(session.type("5\r"));
  ASSERT_TRUE(session.shows("試行回数：n =")) << session.seen;
  ASSERT_TRUE(session.type("2\r"));
  for (std::string_view line :
       {"試行前：", "    1    2    3    4    5", "1回目:", "    2    4    5    3    1",
        "2回目:", "    4    3    1    5    2", "Ctrl+Cで終了します", "カード枚数：m ="}) {
    EXPECT_TRUE(session.shows(line)) << line << "\n" << session.seen;
  }
}

TEST_P(Terminal, ShowsJapaneseAndEachPromptBeforeWaiting) {
  TerminalSession session(GetParam());
  ASSERT_GT(session.pid, 0);
  runFiveCardsTwoTrials(session);
}

// A full-width digit or space, or a superscript digit, is not part of a number, whatever the
// console's code page: no console may map it to its ASCII look-alike (which a Japanese one's
// best-fit conversion does with the superscripts).
TEST_P(Terminal, RefusesDigitsAndSpacesBeyondAscii) {
  TerminalSession session(GetParam());
  ASSERT_GT(session.pid, 0);
  ASSERT_TRUE(session.shows("カード枚数：m =")) << session.seen;
  session.letTheConsoleSettle();
  for (std::string_view answer : {"５\r", "　7\r", "１２ 2\r", "²3 1\r", "¹\r", "³\r"}) {
    ASSERT_TRUE(session.type(answer));
    EXPECT_TRUE(session.shows("数値を入力してください")) << answer << "\n" << session.seen;
    ASSERT_TRUE(session.shows("カード枚数：m =")) << session.seen;
  }
  ASSERT_TRUE(session.type("5 2\r"));
  for (std::string_view line : {"試行前：", "    1    2    3    4    5",
                                "2回目:", "    4    3    1    5    2", "カード枚数：m ="}) {
    EXPECT_TRUE(session.shows(line)) << line << "\n" << session.seen;
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, Terminal, testing::Values("C.UTF-8", "ja_JP.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "Utf8" : "Japanese");
                         });

// Ctrl+C at the prompt, with the output going to a file: the file gets everything up to and
// including the prompt, and the program ends as Ctrl+C ends it.
TEST_P(Terminal, CtrlCWritesOutWhatIsHeldForAFile) {
  const std::string outputPath = temporaryFile("");
  TerminalSession session(GetParam(), nullptr, outputPath.c_str());
  ASSERT_GT(session.pid, 0);
  session.waitUntilReading();
  ASSERT_TRUE(session.type("5 2\r"));
  session.waitUntilReading();
  ASSERT_TRUE(session.type("\x03"));
  EXPECT_TRUE(endedByCtrlC(session.end()));
  EXPECT_EQ(contentsOf(outputPath), fiveCardsTwoTrialsThenWaiting);
  unlink(outputPath.c_str());
}

// The trial at the largest deck takes a good part of a second: its header is on the screen
// while it runs, not only once its deck follows.
TEST_P(Terminal, ShowsATrialHeaderWhileTheTrialRuns) {
  TerminalSession session(GetParam());
  ASSERT_GT(session.pid, 0);
  ASSERT_TRUE(session.shows("カード枚数：m =")) << session.seen;
  session.letTheConsoleSettle();
  ASSERT_TRUE(session.type("100000 1\r"));
  // The header on the screen with nothing after it is enough: the trial runs behind it, which
  // under an emulator takes longer than any wait here should.
  bool headerAlone = false;
  while (!headerAlone && !session.shows("Ctrl+Cで終了します", false)) {
    std::string shown = shownText(session.seen);
    shown.erase(shown.find_last_not_of("\r\n ") + 1);
    headerAlone = shown.ends_with("回目:");
    ASSERT_TRUE(headerAlone || readMore(session.terminal, session.seen, PatienceMs))
        << shown.size();
  }
  EXPECT_TRUE(headerAlone);
}

TEST(PosixTerminal, CtrlCEndsTheProgramBySigint) {
  TerminalSession session;
  ASSERT_TRUE(session.shows("カード枚数：m = ")) << session.seen;
  ASSERT_TRUE(session.type("5\r"));
  ASSERT_TRUE(session.shows("試行回数：n = ")) << session.seen;
  ASSERT_TRUE(session.type("\x03"));
  const int status = session.end();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
}

TEST(PosixTerminal, NonBlockingTerminalWorks) {
  TerminalSession session("C.UTF-8", [] { makeNonBlocking(STDIN_FILENO); });
  ASSERT_GT(session.pid, 0);
  runFiveCardsTwoTrials(session);
}

TEST(PosixTerminal, CtrlDEndsTheInputAndTheProgram) {
  TerminalSession session;
  ASSERT_TRUE(session.shows("m = ")) << session.seen;
  ASSERT_TRUE(session.type("\x04"));
  EXPECT_TRUE(exitedWith(session.end(), 0));
}

}  // namespace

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
