#pragma once
// What the process tests share: one description of a run (Launch), one object that starts the
// program so and owns what the run holds (Process), and ways to read back what it did. The
// program's command comes after the test options on the command line (main, in
// process_harness.cpp, takes it).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <functional>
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

// Where a run's standard input comes from.
enum class Input {
  file,      // a file that holds `typed`
  pipe,      // a pipe that holds `typed` and stays open for more (Process::typing)
  path,      // the file at `inputPath`
  terminal,  // a pseudo-terminal (Process::terminal), the program's console
};

// Where its standard output goes.
enum class Output {
  file,             // a file of the run's own (Process::written)
  pipe,             // a pipe (Process::output)
  nonBlockingPipe,  // the same, its write end left non-blocking as an earlier program may leave it
  path,             // the file at `outputPath`, such as /dev/full
  terminal,         // the pseudo-terminal
};

// How a test runs the program. Its standard error goes into a file of the run's own
// (Process::errors), or with a terminal to the terminal, as from an interactive shell.
struct Launch {
  std::string typed;
  Input input = Input::file;
  const char* inputPath = nullptr;
  Output output = Output::file;
  const char* outputPath = nullptr;
  Arguments arguments;
  // LC_ALL for the program; under wine the locale also sets the console's code page and the
  // display language. A run at a terminal has C.UTF-8 unless told otherwise; any other has no
  // locale variable set.
  const char* locale = nullptr;
  // Runs in the new process just before the program does, to hand it a limit or a descriptor
  // state that a parent might.
  void (*prepare)() = nullptr;
};

// The program, started as `run` describes, with the descriptors and temporary files the test
// holds of it. At the end a program still running is killed, and everything is given back.
struct Process {
  explicit Process(const Launch& launch);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // False, with `problem` saying why, when the program could not be started.
  bool started() const;
  // Writes to the input pipe.
  bool give(std::string_view bytes);
  // Closes the input pipe, so that the program meets the end of its input.
  void endInput();
  // Closes the output pipe's read end: whoever read the output has gone.
  void stopReading();
  // Waits for the program to end, however long it runs (ctest's timeout guards against a hang).
  int wait();
  // The same for a program that must end soon: one still running after PatienceMs is killed,
  // which its status then shows.
  int waitOrKill();
  std::string written() const;
  std::string errors() const;
  // What the program has left unread in its input pipe.
  std::string unread() const;

  pid_t pid = -1;
  int typing = -1;    // the write end of the input pipe
  int output = -1;    // the read end of the output pipe
  int terminal = -1;  // the pseudo-terminal's own end: what is typed, and what it shows
  std::string problem;

 private:
  int inputPipe_ = -1;  // kept, so that what the program leaves unread can be read back
  std::string inputFile_;
  std::string outputFile_;
  std::string errorsFile_;
};

struct Finished {
  std::string output;  // what reached a file or a pipe
  std::string errors;
  int status;
  std::string unread;  // what was left of a pipe's input
};

// The program on a run far longer than a pipe holds, its output into a pipe that nobody reads:
// once it has filled the pipe and sleeps, it waits in a write that will never end.
inline const Launch blockedWriting{.typed = "50000 2\n", .output = Output::pipe};

// Starts the program, ends its input, reads its output to the end and waits for it.
Finished runToTheEnd(const Launch& launch);

// A session at a terminal: what the program shows there, and the keys typed at it.
struct TerminalSession : Process {
  // `launch` has the input, and usually the output, at the terminal.
  explicit TerminalSession(const Launch& launch);

  std::string seen;
  std::size_t matched = 0;               // what `shows` has already accounted for
  long long bytesReadBeforeTyping = -1;  // by the program, when keys were last typed

  bool type(std::string_view keys);
  // Waits until `text` is on the screen after what was shown before.
  bool shows(std::string_view text);
  // Whether the screen goes on with the run of five cards and two trials, its answers given, and
  // the next question.
  testing::AssertionResult showsFiveCardsTwoTrials();
  // Answers 5 and 2, each at its own prompt, and whether the whole run and the next question were
  // shown.
  testing::AssertionResult answersFiveCardsTwoTrials();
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
};

std::string temporaryFile(std::string_view contents);
std::string contentsOf(const std::string& path);
// Adds what arrives next to `seen`; false when nothing comes in time or the other end closed.
bool readMore(int fd, std::string& seen, int waitMs);
// Reads what arrives until `wanted` has been seen or the wait runs out.
bool readUntil(int fd, std::string& seen, std::string_view wanted, int waitMs = PatienceMs);
// Reads what arrives until the other end closes, keeping the first `kept` bytes in `seen`.
// False when it is still open after PatienceMs.
bool readToEnd(int fd, std::string& seen, std::size_t kept = std::string::npos);
// How many bytes a pipe holds.
std::size_t bytesIn(int pipeEnd);
void makeNonBlocking(int fd);

// Sends the program a signal, as kill() does, but never to a pid of 0 or below: a run that has
// ended leaves -1 there, and kill() would take that for every process the test may signal.
inline int signalTo(pid_t pid, int signal) {
  return pid > 0 ? kill(pid, signal) : -1;
}

bool exitedWith(int status, int code);
bool runsUnderWine();
// The program runs as it is, with no emulator or wine before it.
bool runsNatively();
bool endedBySignal(int status, int signal);
// Ended as Ctrl+C ends a program: by SIGINT, or under wine with STATUS_CONTROL_C_EXIT.
bool endedByCtrlC(int status);
// Ended by `signal`, SIGINT as Ctrl+C ends a program.
bool endedBy(int status, int signal);
// The signals that ask the program to stop: under wine a SIGINT reaches the Windows program as
// Ctrl+C, and the others have no such meaning there.
std::vector<int> interruptSignals();
// How a program ended, for a failure's message.
std::string howItEnded(int status);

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
// Until `done` holds, looking every 10 ms; false when the patience runs out first.
template <typename Condition>
bool waitUntil(Condition done) {
  for (int waited = 0; !done(); waited += 10) {
    if (waited >= PatienceMs) {
      return false;
    }
    usleep(10 * 1000);
  }
  return true;
}
// Waits for the program to end, but kills it once it has had `mostMs` of the processor: its
// status, and in `usedMs` the processor time that it took. How much work a run did is told by
// that, which a busy machine does not stretch.
int waitWithinProcessorTime(Process& run, long long mostMs, long long& usedMs);
// Waits until the program has taken everything in its input pipe, if it has one, and sleeps
// waiting for more.
bool waitsForInput(const Process& process);
// Waits until the program has filled its output pipe, which nobody reads, and sleeps in a write
// that cannot end.
bool waitsOnAFullPipe(const Process& process);
// The signals the system holds for a process, as /proc/PID/status lists them: pending (for the
// process or its thread), caught and ignored.
struct SignalSets {
  unsigned long long pending;
  unsigned long long caught;
  unsigned long long ignored;
};
SignalSets signalsOf(pid_t pid);
inline bool holds(unsigned long long set, int signal) {
  return (set >> (signal - 1) & 1) != 0;
}
// Waits until `signal`, sent to the process, is no longer pending: it has been delivered, or
// dropped as ignored.
bool tookSignal(pid_t pid, int signal);

// The signals that a program takes, each held until the test lets it through. The program is
// traced (ptrace): a signal that comes to it, whoever sends it (the test, the system, its own
// timer), stops it before it is taken, and it goes on only when the test says. So the test
// decides what the program meets between two ticks of its flush watch, however late the test
// itself comes to look. Not for a program under wine, whose signals pass through wine's own
// processes; an emulator's are held with the program's.
struct SignalGate {
  explicit SignalGate(Process& run);
  // A program still running is killed.
  ~SignalGate();
  SignalGate(const SignalGate&) = delete;
  SignalGate& operator=(const SignalGate&) = delete;

  // False, with `problem` saying why, where the system lets no process trace another.
  bool holding() const;
  // Waits until the program is about to take a signal, which it then holds, or has ended: the
  // signal, 0 once it has ended (its status in `status`), or -1 when the patience ran out.
  // Between looks it runs `meanwhile` (a short read, say), or sleeps for 10 ms; a look after which
  // `meanwhile` says it took something counts a tenth of one that found nothing, so that a long
  // flush is not taken for a hang, and a program that never ends still is.
  int next(const std::function<bool()>& meanwhile = nullptr);
  // Lets the held signal through.
  void pass();
  // Lets every signal through until the program ends; its status, or -1 as next() gives it.
  int passUntilEnd(const std::function<bool()>& meanwhile = nullptr);

  // Where a reader takes some of the output within the program's patience, two ticks of its
  // flush watch (SIGALRM), however slowly the test itself reads: a tick that would be the second
  // to come with nothing written since the program last wrote is dropped, and sent again after
  // the test has read more (owesTick) until one finds that the program has written.
  bool readerKeepsUp = false;
  bool owesTick() const;
  int ticks = 0;  // the ticks it has taken
  int status = -1;
  std::string problem;

 private:
  // What has come, without waiting: a signal, 0 for the end, -1 for nothing yet.
  int look();

  Process& run_;
  int held_ = 0;
  // What the program had written when it took the last tick, and the one before; before the
  // first tick, when it took the interrupt, whose write it cuts short.
  long long writtenAtTick_ = 0;
  long long writtenAtTickBefore_ = 0;
  bool tickOwed_ = false;
};

// The length of one run's output, cards 1..m in every deck, up to the end of the input.
std::size_t runLength(int m, int n);
// One line on standard error, after the program's name, says what failed and why.
bool toldOneFailure(const std::string& errors, std::string_view what);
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
