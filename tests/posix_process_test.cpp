// What only a POSIX system has: signals other than the interrupt that Ctrl+C sends, and the
// hangup that `nohup` ignores; descriptors that an earlier program left non-blocking; SIGPIPE;
// stack limits; a terminal's own keys. These tests run on the Linux programs only (the linux.
// and haswell. runs): they are built into a test program of their own, which the Windows build
// under wine does not get.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "dealt_by_hand.h"
#include "process_harness.h"

namespace {

// How many write calls the process has made, whether they wrote or not.
long long writeCalls(pid_t pid) {
  const std::string io = contentsOf("/proc/" + std::to_string(pid) + "/io");
  const std::size_t at = io.find("syscw: ");
  return at == std::string::npos ? -1 : std::atoll(io.c_str() + at + 7);
}

// Leaves the process the first `count` of the processors it may run on, as `taskset` does.
void limitProcessors(int count) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  sched_getaffinity(0, sizeof allowed, &allowed);
  cpu_set_t kept;
  CPU_ZERO(&kept);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &kept);
      ++taken;
    }
  }
  sched_setaffinity(0, sizeof kept, &kept);
}

// How many threads the process has, as /proc lists them.
int threadsOf(pid_t pid) {
  const std::string status = contentsOf("/proc/" + std::to_string(pid) + "/status");
  const std::size_t at = status.find("\nThreads:");
  return at == std::string::npos ? -1 : std::atoi(status.c_str() + at + 9);
}

void errorsIntoAFullDisk() {
  const int full = open("/dev/full", O_WRONLY);
  dup2(full, STDERR_FILENO);
  close(full);
}

void errorsIntoAClosedPipe() {
  int ends[2];
  if (pipe(ends) == 0) {
    dup2(ends[1], STDERR_FILENO);
    close(ends[0]);
    close(ends[1]);
  }
}

// Waiting for room, the program sleeps until the system says there is some: it neither spins nor
// tries the write again now and then, which a count of its write calls would show.
TEST(PosixStreams, WaitsForANonBlockingOutputToDrain) {
  Process run({.typed = "1000 200\n", .output = Output::nonBlockingPipe});
  ASSERT_TRUE(run.started()) << run.problem;
  // Nobody reads until the program has met the full pipe and waits for room.
  ASSERT_TRUE(waitsOnAFullPipe(run)) << bytesIn(run.output) << " bytes in the pipe";
  const long long callsWhenAsleep = writeCalls(run.pid);
  ASSERT_TRUE(staysAsleep(run.pid));
  EXPECT_EQ(writeCalls(run.pid), callsWhenAsleep);
  std::string seen;
  EXPECT_TRUE(readToEnd(run.output, seen));
  EXPECT_EQ(seen.size(), runLength(1000, 200));
  EXPECT_TRUE(exitedWith(run.wait(), 0));
}

// A non-blocking terminal takes of a write what fits and says how much: the program goes on with
// the rest, not with the piece again. Nobody reads until the program has met the full terminal
// and waits for room; the test then reads in 4 KB pieces, less than the 16 KB the program writes
// at once. The terminal passes the bytes as they come (no output processing), so what arrives is
// compared byte for byte with what a file gets, in the screen's UTF-8.
TEST(PosixStreams, GoesOnWithTheRestOfAWriteThatATerminalTookInPart) {
  const std::string answers = "3000 12\n";
  const Finished intoAFile = runToTheEnd({.typed = answers});
  const std::string screen = withCrLf(asLinuxText(intoAFile.output));
  TerminalSession session({.typed = answers, .output = Output::terminal, .prepare = [] {
                             termios mode{};
                             tcgetattr(STDOUT_FILENO, &mode);
                             mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
                             tcsetattr(STDOUT_FILENO, TCSANOW, &mode);
                             makeNonBlocking(STDOUT_FILENO);
                           }});
  ASSERT_TRUE(session.started()) << session.problem;
  ASSERT_TRUE(staysAsleep(session.pid));
  // Until the program has ended and the terminal is closed.
  while (readMore(session.terminal, session.seen, PatienceMs)) {
  }
  EXPECT_TRUE(exitedWith(session.wait(), 0));
  ASSERT_EQ(session.seen.size(), screen.size());
  EXPECT_TRUE(session.seen == screen)
      << "the first difference at byte "
      << std::mismatch(screen.begin(), screen.end(), session.seen.begin()).first - screen.begin();
}

// As other Unix tools do, the program ends by SIGPIPE once nobody reads its output.
TEST(PosixStreams, ClosedReaderEndsTheProgramBySigpipe) {
  Process run({.typed = "1000 200\n", .output = Output::pipe});
  ASSERT_TRUE(run.started()) << run.problem;
  run.stopReading();
  const int status = run.wait();
  EXPECT_TRUE(endedBySignal(status, SIGPIPE)) << status;
}

void preloadOutputFault(const char* fault) {
  setenv("LD_PRELOAD", OUTPUT_FAULTS, 1);
  setenv("DEAL_UNDER_OUTPUT_FAULT", fault, 1);
}

// A device that takes no byte of a write and reports no error, and a file system that reports a
// lost write only when the file is closed, fail the run as any failed write does. The faults are
// put into the C library by preloading, which only a program run natively takes.
TEST(PosixStreams, AWriteThatTakesNothingOrAFailedCloseEndsWithStatusOne) {
  if (!runsNatively()) {
    GTEST_SKIP() << "the faults are preloaded into a program that runs natively";
  }
  const struct {
    void (*prepare)();
    Arguments arguments;
    std::string failure;
  } cases[] = {
      {[] { preloadOutputFault("write-takes-nothing"); },
       {},
       "cannot write standard output: No space left on device"},
      {[] { preloadOutputFault("close-fails"); },
       {},
       "cannot close standard output: Input/output error"},
      {[] { preloadOutputFault("close-fails"); },
       {"--help"},
       "cannot close standard output: Input/output error"},
  };
  for (const auto& c : cases) {
    Process run({.typed = "5 2\n", .arguments = c.arguments, .prepare = c.prepare});
    ASSERT_TRUE(run.started()) << run.problem;
    // A program that counted the empty write as progress would ask again for ever.
    const int status = run.waitOrKill();
    EXPECT_TRUE(exitedWith(status, 1)) << c.failure << ": " << status;
    EXPECT_EQ(run.errors(), "deal-under: " + c.failure + "\n");
  }
}

// Closing a file, the system may be interrupted by a signal after the descriptor is gone
// (EINTR): the output arrived all the same, and the run ends as it would have.
TEST(PosixStreams, AnInterruptedCloseIsNoFailure) {
  if (!runsNatively()) {
    GTEST_SKIP() << "the faults are preloaded into a program that runs natively";
  }
  const Finished finished =
      runToTheEnd({.typed = "5 2\n", .prepare = [] { preloadOutputFault("close-interrupted"); }});
  EXPECT_EQ(finished.output, fiveCardsTwoTrials);
  EXPECT_EQ(finished.errors, "");
  EXPECT_TRUE(exitedWith(finished.status, 0)) << howItEnded(finished.status);
}

// A line on standard error that cannot be written is given up after one try: the program ends
// with the status it would have had, neither kept trying nor ended by SIGPIPE. Kept trying, it
// would spin, which its processor time shows.
TEST(PosixStreams, AFailingStandardErrorLeavesTheStatusAsItWas) {
  const struct {
    Arguments arguments;
    const char* outputPath;
    void (*prepare)();
    int status;
  } cases[] = {
      {{"--bogus"}, nullptr, errorsIntoAFullDisk, 2},
      {{"--bogus"}, nullptr, errorsIntoAClosedPipe, 2},
      {{}, "/dev/full", errorsIntoAFullDisk, 1},
      {{}, "/dev/full", errorsIntoAClosedPipe, 1},
  };
  for (const auto& c : cases) {
    const std::string row = std::string(c.arguments.empty() ? "a full disk" : "--bogus") +
                            (c.prepare == errorsIntoAFullDisk ? ", errors into /dev/full"
                                                              : ", errors into a closed pipe");
    Process run({.typed = "5 2\n",
                 .output = c.outputPath != nullptr ? Output::path : Output::file,
                 .outputPath = c.outputPath,
                 .arguments = c.arguments,
                 .prepare = c.prepare});
    ASSERT_TRUE(run.started()) << run.problem;
    long long usedMs = 0;
    const int status = waitWithinProcessorTime(run, 1000, usedMs);
    EXPECT_TRUE(exitedWith(status, c.status)) << row << ": " << howItEnded(status);
  }
}

// The language comes from the variable that names it, the encoding from LC_CTYPE's: a Japanese
// failure where the encoding is not UTF-8 is English, the system's words included, and where
// only LC_CTYPE names UTF-8 it is Japanese, the system's words in UTF-8.
TEST(PosixStreams, FailureTakesItsEncodingFromTheCharacterTypes) {
  if (!localeInstalled("ja_JP.UTF-8") ||
      access("/usr/share/locale/ja/LC_MESSAGES/libc.mo", R_OK) != 0) {
    GTEST_SKIP() << "the locale ja_JP.UTF-8 or the C library's Japanese messages are not installed";
  }
  const struct {
    void (*prepare)();
    std::string_view errors;
  } cases[] = {
      {[] {
         setenv("LANG", "ja_JP.UTF-8", 1);
         setenv("LC_CTYPE", "ja_JP.eucJP", 1);
       },
       "deal-under: cannot write standard output: No space left on device\n"},
      {[] {
         setenv("LANG", "C", 1);
         setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
         setenv("LC_CTYPE", "C.UTF-8", 1);
       },
       "deal-under: 標準出力に書き込めません: デバイスに空き領域がありません\n"},
  };
  for (const auto& c : cases) {
    const Finished failed = runToTheEnd({.output = Output::path,
                                         .outputPath = "/dev/full",
                                         .arguments = {"--help"},
                                         .prepare = c.prepare});
    EXPECT_EQ(failed.errors, c.errors);
    EXPECT_TRUE(exitedWith(failed.status, 1)) << failed.status;
  }
}

// A descriptor that an earlier program left non-blocking has nothing to give yet, or no room
// yet: the program waits for it rather than taking that for a failure.
TEST(PosixStreams, WaitsForANonBlockingInput) {
  Process run({.input = Input::pipe, .prepare = [] { makeNonBlocking(STDIN_FILENO); }});
  ASSERT_TRUE(run.started()) << run.problem;
  // The answer comes only once the program has met the empty pipe and waits for it.
  ASSERT_TRUE(waitsForInput(run));
  ASSERT_TRUE(run.give("5 2\n"));
  run.endInput();
  EXPECT_TRUE(exitedWith(run.wait(), 0));
  EXPECT_EQ(run.written(), fiveCardsTwoTrials);
}

// Another reader of the same non-blocking input may take what the program's wait saw there: its
// read then finds nothing yet, which it waits out as before, rather than taking it for a failure.
TEST(PosixStreams, WaitsOutAnInputThatAnotherReaderEmptiedAfterTheWait) {
  if (!runsNatively()) {
    GTEST_SKIP() << "the fault is preloaded into a program that runs natively";
  }
  const Finished finished = runToTheEnd({.typed = "5 2\n", .input = Input::pipe, .prepare = [] {
                                           makeNonBlocking(STDIN_FILENO);
                                           preloadOutputFault("read-would-block");
                                         }});
  EXPECT_EQ(finished.errors, "");
  EXPECT_EQ(finished.output, fiveCardsTwoTrials);
  EXPECT_TRUE(exitedWith(finished.status, 0)) << howItEnded(finished.status);
}

// As `nohup` starts it: a hangup it was told to ignore does not end it.
TEST(PosixSignals, AnIgnoredHangupStaysIgnored) {
  Process run(
      {.typed = "5 2\n", .input = Input::pipe, .prepare = [] { std::signal(SIGHUP, SIG_IGN); }});
  ASSERT_TRUE(run.started()) << run.problem;
  ASSERT_TRUE(waitsForInput(run));
  signalTo(run.pid, SIGHUP);
  // Delivered or dropped, the hangup has left the program waiting for its answer.
  ASSERT_TRUE(tookSignal(run.pid, SIGHUP));
  ASSERT_TRUE(waitsForInput(run));
  ASSERT_EQ(waitpid(run.pid, nullptr, WNOHANG), 0);
  ASSERT_TRUE(run.give("1 0\n"));
  run.endInput();
  EXPECT_TRUE(exitedWith(run.wait(), 0));
}

// Interrupted in the middle of a trial at the largest deck, the program ends within a moment,
// long before the fifty trials asked for could have run, with what it had written so far: at
// most one more trial's work, counted in what it wrote rather than in time.
TEST(PosixSignals, InterruptMidDealEndsPromptlyWithWhatWasWritten) {
  const std::string startingDeck = banner + askM + askN + before + startingDeckAsWritten(100000);
  Process run({.typed = "100000 50\n", .input = Input::pipe});
  ASSERT_TRUE(run.started()) << run.problem;
  // Once the file holds all of the starting deck but the 512 bytes still held, the first trial
  // is under way.
  ASSERT_TRUE(waitUntil([&] { return run.written().size() + 512 >= startingDeck.size(); }));
  signalTo(run.pid, SIGTERM);
  const int status = run.wait();
  EXPECT_TRUE(endedBySignal(status, SIGTERM)) << status;
  // The starting deck and the first trial's header, cut where it stopped, then at most the
  // first two trials' decks.
  const std::string written = run.written();
  const std::string begun = startingDeck + trial(1);
  const std::size_t compared = std::min(written.size(), begun.size());
  EXPECT_GE(written.size() + 512, startingDeck.size());
  EXPECT_EQ(written.substr(0, compared), begun.substr(0, compared));
  EXPECT_EQ(written.find(trial(3)), std::string::npos);
}

// The soft limit, as `ulimit -S -s` sets it, and the hard limit, or RLIM_INFINITY to keep it.
void limitStack(rlim_t soft, rlim_t hard) {
  rlimit stack{};
  getrlimit(RLIMIT_STACK, &stack);
  stack.rlim_cur = soft;
  if (hard != RLIM_INFINITY) {
    stack.rlim_max = hard;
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

// The deck needs 400 KB of stack, more than a small limit allows until the program raises it,
// which it may up to the hard limit: one that leaves exactly the 1 MB it reserves is enough.
TEST_F(PosixLimits, SmallSoftStackLimitStillGivesEveryByte) {
  const struct {
    void (*prepare)();
    const char* limits;
  } cases[] = {
      {[] { limitStack(128 * 1024, RLIM_INFINITY); }, "soft 128 KB"},
      {[] { limitStack(128 * 1024, 1024 * 1024); }, "soft 128 KB, hard 1 MB"},
  };
  for (const auto& c : cases) {
    const Finished finished = runToTheEnd({.typed = "5 2\n", .prepare = c.prepare});
    EXPECT_EQ(finished.output, fiveCardsTwoTrials) << c.limits;
    EXPECT_EQ(finished.errors, "") << c.limits;
    EXPECT_TRUE(exitedWith(finished.status, 0)) << c.limits << ": " << finished.status;
  }
}

TEST_F(PosixLimits, StackHardLimitTooSmallEndsBeforeAnyOutput) {
  const Finished finished =
      runToTheEnd({.typed = "5 2\n", .prepare = [] { limitStack(256 * 1024, 256 * 1024); }});
  EXPECT_EQ(finished.output, "");
  EXPECT_EQ(finished.errors,
            "deal-under: cannot raise the stack limit to the 1 MB the deck "
            "needs: Operation not permitted\n");
  EXPECT_TRUE(exitedWith(finished.status, 1)) << finished.status;
}

// With little address space (ulimit -v) the stack could not grow to the deck, and the program
// would die by SIGSEGV without a word. Every form with a deck says so and ends before reading or
// writing. An emulator takes the limit for its own and may not start at all.
TEST(PosixAddressSpace, TooLittleEndsEveryFormWithADeckBeforeAnyOutput) {
  if (!runsNatively()) {
    GTEST_SKIP() << "an emulator lives within the program's address-space limit";
  }
  const auto limitAddressSpace = [] {
    const rlimit space{3600 * 1024, 3600 * 1024};
    setrlimit(RLIMIT_AS, &space);
  };
  for (const Arguments& arguments : {Arguments{}, Arguments{"5", "2"}, Arguments{"--period", "52"},
                                     Arguments{"--period", "1-9"}, Arguments{"--cycles", "52"}}) {
    const Finished finished =
        runToTheEnd({.typed = "5 2\n", .arguments = arguments, .prepare = limitAddressSpace});
    const std::string form = arguments.empty() ? "the dialogue" : arguments[0];
    EXPECT_EQ(finished.output, "") << form;
    EXPECT_EQ(finished.errors,
              "deal-under: no room in the address space for the 1 MB of stack the deck needs: "
              "Cannot allocate memory\n")
        << form;
    EXPECT_TRUE(exitedWith(finished.status, 1)) << form << ": " << howItEnded(finished.status);
  }
}

// A form that allocates for its deck, given too little address space for it (the deck after K
// trials 4 bytes a card, the cycles one bit a position), says so in one line and writes nothing.
TEST(PosixAddressSpace, TooLittleForALargeDeckIsToldInOneLine) {
  if (!runsNatively()) {
    GTEST_SKIP() << "an emulator lives within the program's address-space limit";
  }
  const auto limitAddressSpace = [] {
    const rlimit space{128 * 1024 * 1024, 128 * 1024 * 1024};
    setrlimit(RLIMIT_AS, &space);
  };
  for (const Arguments& arguments :
       {Arguments{"--after", "1", "2147483647"}, Arguments{"--cycles", "2147483647"}}) {
    const Finished finished = runToTheEnd({.arguments = arguments, .prepare = limitAddressSpace});
    EXPECT_EQ(finished.output, "") << arguments[0];
    EXPECT_EQ(finished.errors, "deal-under: not enough memory for that many cards\n")
        << arguments[0];
    EXPECT_TRUE(exitedWith(finished.status, 1))
        << arguments[0] << ": " << howItEnded(finished.status);
  }
}

// Stopped, the program takes the signals sent to it only once it goes on, all together and the
// lower-numbered first, whatever the time between them.
bool stop(pid_t pid) {
  kill(pid, SIGSTOP);
  return waitUntil([&] { return activityOf(pid).state == 'T'; });
}

// While the first interrupt's flush waits on an output that takes nothing, a second one of
// another kind ends the program at once, by that second signal. Both are sent while the program
// is stopped, so that the flush cannot give up between them. At once means before the write it
// was in goes on: the test then reads the pipe empty, and no byte follows those it held.
TEST(PosixInterrupts, ASecondOfAnotherKindEndsTheProgramByItself) {
  const struct {
    int first;
    int second;  // the higher-numbered, so that it comes second
  } cases[] = {{SIGHUP, SIGINT}, {SIGINT, SIGTERM}, {SIGHUP, SIGTERM}};
  for (const auto& c : cases) {
    Process run(blockedWriting);
    ASSERT_TRUE(run.started()) << run.problem;
    ASSERT_TRUE(waitsOnAFullPipe(run)) << bytesIn(run.output) << " bytes in the pipe";
    ASSERT_TRUE(stop(run.pid));
    signalTo(run.pid, c.first);
    signalTo(run.pid, c.second);
    const std::size_t held = bytesIn(run.output);
    signalTo(run.pid, SIGCONT);
    std::string seen;
    EXPECT_TRUE(readToEnd(run.output, seen));
    EXPECT_EQ(seen.size(), held) << c.first << " then " << c.second;
    const int status = run.waitOrKill();
    EXPECT_TRUE(endedBy(status, c.second))
        << c.first << " then " << c.second << ": " << howItEnded(status);
  }
}

// GNU timeout sends SIGTERM to the program and then again to its own process group, which holds
// the program: the same signal twice within microseconds. The pair writes out everything held, as
// one does. It lands while the program waits in a write to a full pipe, where a second that ended
// it at once would drop the rest of that write and all it held; the first is taken before the
// second is sent, so that they do not merge into one. The program's signals are held
// (SignalGate), so that the pair comes before the flush watch's first tick however late the test
// sends the second, and no tick finds the reader gone. Whatever was read before, the table
// arrives in whole lines, more than the pipe held at the pair, as far as the program had made it,
// each with its period as the cards dealt by hand give it.
TEST(PosixInterrupts, TheSameSignalTwiceAtOnceWritesOutEverythingHeld) {
  std::string table;
  const auto tableAsLongAs = [&table](std::size_t length) -> const std::string& {
    for (std::int32_t m = static_cast<std::int32_t>(std::count(table.begin(), table.end(), '\n'));
         table.size() < length;) {
      ++m;
      table += std::to_string(m) + " " + periodByHand(m) + "\n";
    }
    return table;
  };
  for (std::size_t readBefore : {std::size_t{0}, std::size_t{3000}, std::size_t{9000},
                                 std::size_t{20000}, std::size_t{50000}}) {
    Process run({.output = Output::pipe, .arguments = {"--period", "1-100000"}});
    ASSERT_TRUE(run.started()) << run.problem;
    std::string seen;
    while (seen.size() < readBefore && readMore(run.output, seen, PatienceMs)) {
    }
    ASSERT_TRUE(waitsOnAFullPipe(run)) << bytesIn(run.output) << " bytes in the pipe";
    const std::size_t atThePair = seen.size() + bytesIn(run.output);
    SignalGate gate(run);
    if (!gate.holding()) {
      GTEST_SKIP() << gate.problem;
    }
    gate.readerKeepsUp = true;
    signalTo(run.pid, SIGTERM);
    ASSERT_EQ(gate.next(), SIGTERM);
    gate.pass();
    signalTo(run.pid, SIGTERM);
    const int status = gate.passUntilEnd([&] { return readMore(run.output, seen, 10); });
    while (readMore(run.output, seen, 0)) {
    }
    EXPECT_TRUE(endedBySignal(status, SIGTERM)) << readBefore << ": " << howItEnded(status);
    EXPECT_GT(seen.size(), atThePair) << readBefore << ": what was held was dropped";
    const std::string& expected = tableAsLongAs(seen.size());
    const std::size_t differs =
        std::mismatch(seen.begin(), seen.end(), expected.begin()).first - seen.begin();
    const std::size_t line = differs == 0 ? 0 : seen.rfind('\n', differs - 1) + 1;
    EXPECT_EQ(differs, seen.size())
        << readBefore << ": the line \"" << seen.substr(line, seen.find('\n', line) - line)
        << "\", where the cards dealt by hand say \""
        << expected.substr(line, expected.find('\n', line) - line) << "\"";
    EXPECT_TRUE(seen.ends_with('\n'))
        << readBefore << ": cut mid-line at " << seen.size() << " bytes";
  }
}

// The longest cycle at 99998 cards takes a line of over half a megabyte, which a slow reader may
// take minutes over. Interrupted while the reader has stopped, the program ends having written
// little more than it had in hand: the write under way, what it held, and a few positions, not
// the rest of the line. What it wrote is the cycles as far as it got. The interrupt is taken
// before the reader reads again, so that what follows is all after it.
TEST(PosixInterrupts, CyclesEndSoonAfterAnInterruptWhateverTheReadersPace) {
  constexpr std::size_t AfterTheSignalAtMost = 4096;
  const Finished cycles = runToTheEnd({.arguments = {"--cycles", "99998"}});
  ASSERT_TRUE(exitedWith(cycles.status, 0)) << howItEnded(cycles.status);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    Process run({.output = Output::pipe, .arguments = {"--cycles", "99998"}});
    ASSERT_TRUE(run.started()) << run.problem;
    std::string seen;
    while (seen.size() < 100000 && readMore(run.output, seen, PatienceMs)) {
    }
    ASSERT_TRUE(waitsOnAFullPipe(run)) << bytesIn(run.output) << " bytes in the pipe";
    const std::size_t atTheSignal = seen.size() + bytesIn(run.output);
    signalTo(run.pid, signal);
    ASSERT_TRUE(tookSignal(run.pid, signal));
    // A slow reader: a little at a time, for as long as the program writes.
    while (readMore(run.output, seen, PatienceMs)) {
      usleep(1000);
    }
    const int status = run.waitOrKill();
    EXPECT_TRUE(endedBySignal(status, signal)) << signal << ": " << howItEnded(status);
    EXPECT_LE(seen.size() - atTheSignal, AfterTheSignalAtMost) << signal;
    EXPECT_EQ(seen, cycles.output.substr(0, seen.size())) << signal;
  }
}

// A reader that leaves while the program writes out what it held after an interrupt does not
// end it by SIGPIPE: it still ends by the interrupt. The reader leaves while the program is
// stopped, so that the flush meets the closed pipe.
TEST(PosixInterrupts, AReaderThatLeavesDuringTheFlushLeavesTheEndToTheInterrupt) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    Process run(blockedWriting);
    ASSERT_TRUE(run.started()) << run.problem;
    ASSERT_TRUE(waitsOnAFullPipe(run)) << bytesIn(run.output) << " bytes in the pipe";
    ASSERT_TRUE(stop(run.pid));
    signalTo(run.pid, signal);
    run.stopReading();
    signalTo(run.pid, SIGCONT);
    const int status = run.waitOrKill();
    EXPECT_TRUE(endedBy(status, signal)) << signal << ": " << howItEnded(status);
  }
}

// A hangup that `nohup` made the program ignore stays ignored while it writes out what it held
// after another interrupt: the hangup comes during that flush, once the first tick has made the
// interrupt's handler its last act on the signals. The program's signals are held (SignalGate):
// no second tick ends the flush before the hangup, which the system shows a tracer even when
// ignored; let through, it changes nothing.
TEST(PosixInterrupts, AnIgnoredHangupStaysIgnoredDuringTheFlush) {
  if (!runsNatively()) {
    GTEST_SKIP() << "only a program run natively shows which signals it catches";
  }
  Launch launch = blockedWriting;
  launch.prepare = [] { std::signal(SIGHUP, SIG_IGN); };
  Process run(launch);
  ASSERT_TRUE(run.started()) << run.problem;
  ASSERT_TRUE(waitsOnAFullPipe(run)) << bytesIn(run.output) << " bytes in the pipe";
  SignalGate gate(run);
  if (!gate.holding()) {
    GTEST_SKIP() << gate.problem;
  }
  gate.readerKeepsUp = true;
  signalTo(run.pid, SIGTERM);
  ASSERT_EQ(gate.next(), SIGTERM);
  gate.pass();
  ASSERT_EQ(gate.next(), SIGALRM);
  gate.pass();
  ASSERT_TRUE(waitUntil([&] { return !holds(signalsOf(run.pid).caught, SIGTERM); }));
  signalTo(run.pid, SIGHUP);
  ASSERT_EQ(gate.next(), SIGHUP);
  EXPECT_TRUE(holds(signalsOf(run.pid).ignored, SIGHUP));
  gate.pass();
  std::string seen;
  const int status = gate.passUntilEnd([&] { return readMore(run.output, seen, 10); });
  EXPECT_TRUE(endedBySignal(status, SIGTERM)) << howItEnded(status);
}

// The flush gives up on a write that takes nothing at the second tick of its watch, which ticks
// once a second from the interrupt on. The program's signals are held (SignalGate), so that each
// tick is counted as it comes: the program takes the first and waits on, and ends at the second
// without waiting for a third.
TEST(PosixInterrupts, GivesUpTheFlushAtTheSecondTickOfItsWatch) {
  Process run(blockedWriting);
  ASSERT_TRUE(run.started()) << run.problem;
  ASSERT_TRUE(waitsOnAFullPipe(run)) << bytesIn(run.output) << " bytes in the pipe";
  SignalGate gate(run);
  if (!gate.holding()) {
    GTEST_SKIP() << gate.problem;
  }
  signalTo(run.pid, SIGTERM);
  for (int signal; gate.ticks < 3 && (signal = gate.next()) > 0;) {
    gate.pass();
  }
  EXPECT_EQ(gate.ticks, 2) << "the flush ended at another tick";
  EXPECT_TRUE(endedBySignal(gate.status, SIGTERM)) << howItEnded(gate.status);
}

// The flush's patience counts from the last byte the output took, not from the interrupt or from
// the write's start: a slow reader that takes a piece within every two ticks of the watch is not
// given up, however many ticks pass. The output is a terminal, whose large writes it takes in
// part. The program's signals are held (SignalGate), so that however slowly the test reads, no
// tick reaches it after a second one with nothing taken. The test takes a piece at the first
// tick, and more only while a tick waits for the program to write, then nothing until the third,
// which so comes after a second without a byte: given up there, the program would end wherever
// its write was cut short. Then it reads what comes, and the program ends by the interrupt once it
// has written all it held, which ends where it stopped: after a trial's header, or after a slice
// of 256 cards (or the deck's last card). A run where the program wrote out all it held before
// the third tick, or wrote on after the second (the terminal had room left), tells nothing and
// is made again: how much the terminal takes at once is the system's.
TEST(PosixInterrupts, KeepsFlushingToAReaderThatKeepsTaking) {
  const std::string screen = withCrLf(asLinuxText(runToTheEnd({.typed = "50000 2\n"}).output));
  for (int attempt = 0; attempt < 10; ++attempt) {
    TerminalSession session({.typed = "50000 2\n", .output = Output::terminal, .prepare = [] {
                               termios mode{};
                               tcgetattr(STDOUT_FILENO, &mode);
                               mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
                               tcsetattr(STDOUT_FILENO, TCSANOW, &mode);
                             }});
    ASSERT_TRUE(session.started()) << session.problem;
    ASSERT_TRUE(staysAsleep(session.pid));
    const auto takePiece = [&] {
      char piece[512];
      pollfd ready{session.terminal, POLLIN, 0};
      const ssize_t got =
          poll(&ready, 1, 10) == 1 ? read(session.terminal, piece, sizeof piece) : 0;
      session.seen.append(piece, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
      return got > 0;
    };
    // The terminal takes the first large write nearly whole, and so much of the next one that its
    // end is near. A piece at a time is read until two have ended, so that the third begins on a
    // full terminal and waits with nearly all of it held.
    for (int ended = 0; ended < 2; ++ended) {
      const long long writtenBefore = activityOf(session.pid).bytesWritten;
      while (activityOf(session.pid).bytesWritten == writtenBefore) {
        ASSERT_TRUE(takePiece());
        ASSERT_TRUE(staysAsleep(session.pid));
      }
    }
    SignalGate gate(session);
    if (!gate.holding()) {
      GTEST_SKIP() << gate.problem;
    }
    gate.readerKeepsUp = true;
    signalTo(session.pid, SIGTERM);
    const auto slowly = [&] {
      if (gate.owesTick() && takePiece()) {
        return true;
      }
      usleep(10 * 1000);
      return false;
    };
    // What the program had written when each tick came.
    long long writtenAtTick[4] = {};
    for (int signal; gate.ticks < 3 && (signal = gate.next(slowly)) > 0; gate.pass()) {
      if (signal == SIGALRM) {
        writtenAtTick[gate.ticks + 1] = activityOf(session.pid).bytesWritten;
      }
      if (signal == SIGALRM && gate.ticks == 0) {
        takePiece();
      }
    }
    const bool told = gate.ticks == 3 && writtenAtTick[3] == writtenAtTick[2];
    const int status =
        gate.passUntilEnd([&] { return readMore(session.terminal, session.seen, 10); });
    while (readMore(session.terminal, session.seen, 0)) {
    }
    EXPECT_TRUE(endedBySignal(status, SIGTERM)) << howItEnded(status);
    ASSERT_LE(session.seen.size(), screen.size());
    EXPECT_TRUE(screen.starts_with(session.seen)) << gate.ticks << " ticks";
    const std::size_t lineStart = session.seen.rfind('\n') + 1;
    const std::size_t cards = (session.seen.size() - lineStart) / 5;
    ASSERT_TRUE(cards % 256 == 0 || cards == 50000)
        << "cut after " << session.seen.size() - lineStart << " bytes of a deck's line, at tick "
        << gate.ticks;
    if (told) {
      return;
    }
  }
  GTEST_SKIP()
      << "in no run did the program meet its third tick with nothing written since the second";
}

// A parent may start the program with signals blocked; the flush still gives up in the end.
TEST(PosixInterrupts, EndAWriteThatNobodyTakesWhateverSignalsTheParentBlocked) {
  Launch blockedWithSignalsBlocked = blockedWriting;
  blockedWithSignalsBlocked.prepare = [] {
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGTERM);
    sigprocmask(SIG_SETMASK, &all, nullptr);
  };
  Process run(blockedWithSignalsBlocked);
  ASSERT_TRUE(run.started()) << run.problem;
  ASSERT_TRUE(waitsOnAFullPipe(run)) << bytesIn(run.output) << " bytes in the pipe";
  signalTo(run.pid, SIGTERM);
  const int status = run.waitOrKill();
  EXPECT_TRUE(endedBy(status, SIGTERM)) << howItEnded(status);
}

// A failed write ends the work at once: the trials or sizes after it are not worked out for
// nothing. Each run would take the processor for minutes to hours (the whole table some eight
// seconds natively, more under an emulator); the first write fails after 512 bytes. The verdict is
// the program's own processor time, which a busy machine does not stretch: a second is more than a
// hundred times what a failing run takes.
TEST(PosixStreams, AFailedWriteEndsTheWorkAtOnce) {
  const struct {
    std::string typed;
    Arguments arguments;
  } cases[] = {
      {"20000 100000\n", {}},
      {"", {"20000", "100000"}},
      {"", {"--period", "1-100000"}},
  };
  for (const auto& c : cases) {
    const std::string row = c.typed + (c.arguments.empty() ? "" : c.arguments[0]);
    Process run({.typed = c.typed,
                 .output = Output::path,
                 .outputPath = "/dev/full",
                 .arguments = c.arguments});
    ASSERT_TRUE(run.started()) << run.problem;
    long long usedMs = 0;
    const int status = waitWithinProcessorTime(run, 1000, usedMs);
    EXPECT_TRUE(exitedWith(status, 1)) << row << ": " << howItEnded(status);
    EXPECT_TRUE(toldOneFailure(run.errors(), "cannot write standard output")) << run.errors();
    EXPECT_LT(usedMs, 1000) << row << ": " << usedMs << " ms of processor time";
  }
}

// The period table starts no more workers than it may: none on one processor, at most k on k.
// Counted in the program's threads while it waits on a full pipe, its workers waiting for it.
TEST(PosixPeriods, StartsNoMoreWorkersThanProcessors) {
  if (!runsNatively()) {
    GTEST_SKIP() << "an emulator has threads of its own";
  }
  cpu_set_t machine;
  CPU_ZERO(&machine);
  sched_getaffinity(0, sizeof machine, &machine);
  const struct {
    void (*prepare)();
    int processors;
  } cases[] = {
      {[] { limitProcessors(1); }, 1},
      {[] { limitProcessors(2); }, 2},
  };
  for (const auto& c : cases) {
    if (CPU_COUNT(&machine) < c.processors) {
      continue;
    }
    Process run(
        {.output = Output::pipe, .arguments = {"--period", "1-100000"}, .prepare = c.prepare});
    ASSERT_TRUE(run.started()) << run.problem;
    ASSERT_TRUE(waitsOnAFullPipe(run)) << bytesIn(run.output) << " bytes in the pipe";
    const int threads = threadsOf(run.pid);
    EXPECT_GE(threads, 1);
    EXPECT_LE(threads, c.processors == 1 ? 1 : c.processors + 1)
        << "on " << c.processors << " processors";
  }
}

// One large period is walked on every processor the program may use, the main thread among them;
// interrupted in the middle of that walk, seconds long, the program ends by the signal without
// writing the period it had not finished. The walk is seen under way by its threads, which start
// only once the interrupt is caught, and then run until the walk's end, seconds later.
TEST(PosixPeriods, ALargeDeckIsWalkedOnEveryProcessorAndStopsAtAnInterrupt) {
  if (!runsNatively()) {
    GTEST_SKIP() << "an emulator has threads of its own";
  }
  cpu_set_t machine;
  CPU_ZERO(&machine);
  sched_getaffinity(0, sizeof machine, &machine);
  if (CPU_COUNT(&machine) < 2) {
    GTEST_SKIP() << "the walk starts no threads on one processor";
  }
  for (const Arguments& arguments :
       {Arguments{"--period", "2147483647"}, Arguments{"--cycle-lengths", "2147483647"}}) {
    Process run({.output = Output::pipe, .arguments = arguments});
    ASSERT_TRUE(run.started()) << run.problem;
    const int processors = std::min(CPU_COUNT(&machine), 64);
    EXPECT_TRUE(waitUntil([&] { return threadsOf(run.pid) == processors; }))
        << arguments[0] << ": " << threadsOf(run.pid) << " threads on " << processors
        << " processors";
    signalTo(run.pid, SIGINT);
    std::string seen;
    EXPECT_TRUE(readToEnd(run.output, seen));
    const int status = run.waitOrKill();
    EXPECT_TRUE(endedBySignal(status, SIGINT)) << arguments[0] << ": " << status;
    EXPECT_EQ(seen, "") << arguments[0];
  }
}

TEST(PosixTerminal, CtrlCEndsTheProgramBySigint) {
  TerminalSession session({.input = Input::terminal, .output = Output::terminal});
  ASSERT_TRUE(session.started()) << session.problem;
  ASSERT_TRUE(session.shows("カード枚数：m = ")) << session.screenTail();
  ASSERT_TRUE(session.type("5\r"));
  ASSERT_TRUE(session.shows("試行回数：n = ")) << session.screenTail();
  ASSERT_TRUE(session.type("\x03"));
  const int status = session.wait();
  EXPECT_TRUE(endedBySignal(status, SIGINT)) << status;
}

TEST(PosixTerminal, NonBlockingTerminalWorks) {
  TerminalSession session({.input = Input::terminal, .output = Output::terminal, .prepare = [] {
                             makeNonBlocking(STDIN_FILENO);
                           }});
  ASSERT_TRUE(session.started()) << session.problem;
  EXPECT_TRUE(session.answersFiveCardsTwoTrials());
}

TEST(PosixTerminal, CtrlDEndsTheInputAndTheProgram) {
  TerminalSession session({.input = Input::terminal, .output = Output::terminal});
  ASSERT_TRUE(session.started()) << session.problem;
  ASSERT_TRUE(session.shows("m = ")) << session.screenTail();
  ASSERT_TRUE(session.type("\x04"));
  EXPECT_TRUE(exitedWith(session.wait(), 0));
}

// At a terminal too, which turns each line feed into CR LF itself: a program that wrote CR LF
// would leave "\r\r\n" in a typescript.
TEST(PosixTerminal, HelpEndsItsLinesInLineFeedsAsLinuxDoes) {
  for (const char* asked : {"--help", "--version"}) {
    TerminalSession session(
        {.input = Input::terminal, .output = Output::terminal, .arguments = {asked}});
    ASSERT_TRUE(session.started()) << session.problem;
    readToEnd(session.terminal, session.seen);
    EXPECT_TRUE(exitedWith(session.wait(), 0)) << asked;
    EXPECT_NE(session.seen.find("deal-under"), std::string::npos) << session.seen;
    EXPECT_EQ(session.seen.find("\r\r\n"), std::string::npos) << session.seen;
  }
}

// At a terminal --utf8 changes nothing: the terminal gets the same bytes with it as without,
// line ends included (which it turns into its own).
TEST(PosixTerminal, Utf8ChangesNothingThere) {
  std::string shown[2];
  const Arguments asked[] = {{}, {"--utf8"}};
  for (int i = 0; i < 2; ++i) {
    TerminalSession session({.typed = "5 2\n", .output = Output::terminal, .arguments = asked[i]});
    ASSERT_TRUE(session.started()) << session.problem;
    readToEnd(session.terminal, session.seen);
    EXPECT_TRUE(exitedWith(session.wait(), 0));
    shown[i] = session.seen;
  }
  EXPECT_NE(shown[0].find("カード枚数：m = "), std::string::npos) << shown[0];
  EXPECT_EQ(shown[1], shown[0]);
}

// As a shell with job control starts `deal-under &` at a terminal set to `stty tostop`: the
// program is in a background process group, which the terminal stops when it writes. A process
// in the session, of another group, stays in the foreground, and a child of it in the program's
// group keeps that group from being orphaned (an orphaned one would get EIO rather than be
// stopped). Both leave once the program has, as the pipe that only the program keeps open tells.
void runInTheBackgroundWithTostop() {
  termios mode{};
  tcgetattr(STDERR_FILENO, &mode);
  mode.c_lflag |= TOSTOP;
  tcsetattr(STDERR_FILENO, TCSANOW, &mode);
  const pid_t program = getpid();
  int life[2];
  int ready[2];
  if (pipe(life) != 0 || pipe(ready) != 0) {
    return;
  }
  const pid_t foreground = fork();
  if (foreground == 0) {
    close(life[1]);
    setpgid(0, 0);
    if (fork() == 0) {
      setpgid(0, program);
      close(ready[0]);
      (void)!write(ready[1], "", 1);
      char byte;
      (void)!read(life[0], &byte, 1);
      _exit(0);
    }
    char byte;
    (void)!read(life[0], &byte, 1);
    _exit(0);
  }
  setpgid(foreground, foreground);
  close(life[0]);
  close(ready[1]);
  char byte;
  (void)!read(ready[0], &byte, 1);
  close(ready[0]);
  tcsetpgrp(STDERR_FILENO, foreground);
}

// README promises that a background job stopped for writing to the terminal, interrupted, still
// writes out what it holds and ends by the interrupt. The program holds its first question when
// the terminal stops it; it is interrupted while stopped, then let go on.
TEST(PosixTerminal, AnInterruptedBackgroundJobWritesOutWhatItHolds) {
  TerminalSession session(
      {.input = Input::pipe, .output = Output::terminal, .prepare = runInTheBackgroundWithTostop});
  ASSERT_TRUE(session.started()) << session.problem;
  ASSERT_TRUE(waitUntil([&] { return activityOf(session.pid).state == 'T'; }))
      << "the terminal did not stop the program for writing";
  signalTo(session.pid, SIGTERM);
  kill(-session.pid, SIGCONT);
  EXPECT_TRUE(session.shows("Ctrl+Cで終了します")) << session.screenTail();
  EXPECT_TRUE(session.shows("カード枚数：m = ")) << session.screenTail();
  const int status = session.waitOrKill();
  EXPECT_TRUE(endedBySignal(status, SIGTERM)) << howItEnded(status);
}

// The columns a terminal gives a line of ASCII and full-width Japanese.
std::size_t columnsOnScreen(std::string_view text) {
  std::size_t columns = 0;
  for (const char byte : text) {
    const auto unit = static_cast<unsigned char>(byte);
    columns += unit < 0x80 ? 1 : unit >= 0xC0 ? 2 : 0;
  }
  return columns;
}

// Long work into a file shows its progress at the terminal it was started from, in the user's
// language, and leaves nothing of it there when it ends, here by Ctrl+C: the last line is covered
// with as many spaces as its text took columns. The file gets none of it.
TEST(PosixProgress, IsDrawnAtTheTerminalAndErasedAtTheEnd) {
  const struct {
    const char* locale;
    std::string_view unit;
  } cases[] = {{"C.UTF-8", " trials ("}, {"ja_JP.UTF-8", " 回 ("}};
  for (const auto& c : cases) {
    if (!localeInstalled(c.locale)) {
      continue;
    }
    TerminalSession session({.input = Input::terminal,
                             .output = Output::file,
                             .arguments = {"20000", "100000"},
                             .locale = c.locale});
    ASSERT_TRUE(session.started()) << session.problem;
    ASSERT_TRUE(readUntil(session.terminal, session.seen, c.unit)) << session.screenTail();
    signalTo(session.pid, SIGINT);
    const int status = session.waitOrKill();
    readToEnd(session.terminal, session.seen);
    EXPECT_TRUE(endedBySignal(status, SIGINT)) << howItEnded(status);
    // ... "\r" the last line "\r" its columns of spaces "\r"
    const std::string& seen = session.seen;
    const std::size_t erased = seen.rfind('\r', seen.size() - 2);
    ASSERT_TRUE(seen.ends_with('\r') && erased != std::string::npos && erased > 0) << seen;
    const std::size_t drawn = seen.rfind('\r', erased - 1);
    ASSERT_NE(drawn, std::string::npos) << seen;
    std::string last = seen.substr(drawn + 1, erased - drawn - 1);
    EXPECT_NE(last.find(c.unit), std::string::npos) << last;
    last.erase(last.find_last_not_of(' ') + 1);
    EXPECT_EQ(seen.substr(erased), "\r" + std::string(columnsOnScreen(last), ' ') + "\r") << last;
    EXPECT_EQ(session.written().find_first_not_of("0123456789 \n"), std::string::npos);
  }
}

// Nobody watches standard error in a file, nor at a terminal whose foreground is another job's
// (there a line would stop the program, as `stty tostop` has it); and where the decks stream onto
// the same screen, they show the progress themselves. Each run is let work for three seconds of
// the processor, three times as long as work goes before its first line, and then interrupted.
TEST(PosixProgress, StaysOffAFileABackgroundJobsTerminalAndStreamingLines) {
  const long long ticksPerSecond = sysconf(_SC_CLK_TCK);
  const Arguments longWork = {"100000", "1000"};
  const struct {
    const char* where;
    Launch launch;
  } cases[] = {
      {"a file", {.arguments = longWork}},
      {"a background job's terminal",
       {.input = Input::terminal, .arguments = longWork, .prepare = runInTheBackgroundWithTostop}},
      {"the decks' own terminal", {.output = Output::terminal, .arguments = longWork}},
  };
  for (const auto& c : cases) {
    TerminalSession session(c.launch);
    ASSERT_TRUE(session.started()) << session.problem;
    const bool atTerminal = session.terminal != -1;
    EXPECT_TRUE(waitUntil([&] {
      while (atTerminal && readMore(session.terminal, session.seen, 0)) {
      }
      return activityOf(session.pid).cpuTicks >= 3 * ticksPerSecond;
    })) << c.where
        << ": stopped: " << (activityOf(session.pid).state == 'T');
    signalTo(session.pid, SIGINT);
    signalTo(session.pid, SIGCONT);
    if (atTerminal) {
      readToEnd(session.terminal, session.seen);
    }
    const int status = session.waitOrKill();
    EXPECT_TRUE(endedBySignal(status, SIGINT)) << c.where << ": " << howItEnded(status);
    EXPECT_EQ(session.errors().find(" trials ("), std::string::npos) << c.where;
    EXPECT_EQ(session.seen.find(" trials ("), std::string::npos) << c.where;
  }
}

}  // namespace
