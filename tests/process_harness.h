#pragma once
// What the process tests share: starting the built program on files, pipes and a
// pseudo-terminal, and reading back what it did. The program's command comes after the test
// options on the command line (main, in process_harness.cpp, takes it).
#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "written_texts.h"

// What a test gives the program on its command line, after programCommand.
using Arguments = std::vector<std::string>;

inline const std::string fiveCardsTwoTrials = fiveCardsTwoTrialsDealt + ending;

// Everything in tests stays bounded: a program that stops answering fails the test, it does
// not hang it.
inline constexpr int PatienceMs = 20000;

// Everything of the run of five cards and two trials up to and including the next question,
// as an interrupt there leaves it.
inline const std::string fiveCardsTwoTrialsThenWaiting =
    fiveCardsTwoTrials.substr(0, fiveCardsTwoTrials.size() - 2);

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

struct PipedRun {
  pid_t pid = -1;
  int output = -1;  // the read end of the program's output
};

// The program on a pipe that holds `typed` and stays open, so that it goes on to wait for more,
// with its output into a file. A program still running at the end is killed.
struct WaitingRun {
  pid_t pid = -1;
  int typing = -1;  // the write end of the program's input
  std::string outputPath;
  ~WaitingRun();
};

// A session at a terminal: the program sees a pseudo-terminal as its console. `language` is
// the locale, which gives the Windows build under wine its console code page.
struct TerminalSession {
  pid_t pid = -1;
  int terminal = -1;
  std::string seen;
  std::size_t matched = 0;               // what `shows` has already accounted for
  long long bytesReadBeforeTyping = -1;  // by the program, when keys were last typed

  // `outputPath`, when given, takes the program's standard output instead of the terminal.
  explicit TerminalSession(const char* language = "C.UTF-8", void (*prepare)() = nullptr,
                           const char* outputPath = nullptr, const Arguments& arguments = {});
  ~TerminalSession();
  bool type(std::string_view keys);
  // Waits until `text` is on the screen after what was shown before.
  bool shows(std::string_view text);
  // Waits until the program has read what was typed last and waits for more.
  void waitUntilReading();
  // Wine's console, which draws through control sequences, takes the terminal out of line mode
  // only once the program first reads, a moment after the prompt is shown; keys typed before
  // that would be read as a plain line. A native program draws nothing and keeps line mode.
  void letTheConsoleSettle();
  void waitUntilOutOfLineMode();
  // Waits until the program has had the processor for a while with nothing new reaching the
  // screen, as it has only while it computes, and stops it there (SIGSTOP). False when it
  // never did so before it waited for input again.
  bool stopWhileComputing();
  // Reads what is still on its way to the screen, until nothing more comes for a moment.
  void showsNothingMore();
  // The last 200 characters on the screen, for a failure's message.
  std::string screenTail() const;
  int end();
};

// Starts the program on the given descriptors; `prepare`, when given, runs in the new process
// just before the program does, to hand it a limit or descriptor state a parent might.
pid_t start(int input, int output, int errors = STDERR_FILENO, void (*prepare)() = nullptr,
            const Arguments& arguments = {});
int waitFor(pid_t pid);
std::string temporaryFile(std::string_view contents);
std::string contentsOf(const std::string& path);
// Input from a file, output and errors to files, unless redirected.
Finished runWithFiles(std::string_view typed, Redirection redirection = {},
                      const Arguments& arguments = {});
// Adds what arrives next to `seen`; false when nothing comes in time or the other end closed.
bool readMore(int fd, std::string& seen, int waitMs);
// Reads what arrives until `wanted` has been seen or the wait runs out.
bool readUntil(int fd, std::string& seen, std::string_view wanted, int waitMs = PatienceMs);
// Reads what arrives until the other end closes (or nothing comes for PatienceMs).
void readAll(int fd, std::string& seen);
bool exitedWith(int status, int code);
bool runsUnderWine();
// The program runs as it is, with no emulator or wine before it.
bool runsNatively();
bool endedBySignal(int status, int signal);
// Ended as Ctrl+C ends a program: by SIGINT, or under wine with STATUS_CONTROL_C_EXIT.
bool endedByCtrlC(int status);
// What the system tells of a running process; -1 (and state '?') for what it does not.
struct ProcessActivity {
  char state;  // 'R' running, 'S' sleeping, 'T' stopped, ...
  long long cpuTicks;
  long long bytesRead;
  long long bytesWritten;
};
ProcessActivity activityOf(pid_t pid);
// Waits until the program sleeps, neither reading nor writing, as it does only while it waits
// for input or for room in its output, in five looks in a row 20 ms apart.
bool staysAsleep(pid_t pid);
// Waits until the program has taken everything it was given and waits for more.
bool waitsForInput(pid_t pid);
// Waits for the program to end; one still running after PatienceMs is killed, which its status
// then shows.
int waitOrKill(pid_t pid);
// The length of one run's output, cards 1..m in every deck, up to the end of the input.
std::size_t runLength(int m, int n);
// One line on standard error, after the program's name, says what failed and why.
bool toldOneFailure(const std::string& errors, std::string_view what);
void makeNonBlocking(int fd);
// The program on a file holding `input`, its output into a new pipe; `prepare` as for start().
PipedRun startIntoPipe(std::string_view input, bool nonBlockingOutput, void (*prepare)() = nullptr,
                       const Arguments& arguments = {});
void startWaiting(WaitingRun& run, std::string_view typed, void (*prepare)() = nullptr);
// What a terminal shows: the text without its control sequences.
std::string shownText(std::string_view raw);
// Whether the machine has the locale, as its `locale -a` lists it.
bool localeInstalled(std::string_view name);

// Terminal tests run in two locales. Under wine the locale sets the console's code page: 437 for
// the first, 932 (Japanese) for the second; a native program shows the same either way. A
// locale the machine lacks skips the test.
class TerminalInLocale : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!localeInstalled(GetParam())) {
      GTEST_SKIP() << "the locale " << GetParam() << " is not installed";
    }
  }
};

inline constexpr const char* TerminalLocales[] = {"C.UTF-8", "ja_JP.UTF-8"};
std::string localeTestName(const testing::TestParamInfo<const char*>& info);
