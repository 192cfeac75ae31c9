// Runs the built program as a user would: input from a file, a pipe or a terminal, output to a
// file, a pipe, a terminal or a full disk. The program's command comes after the test options.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::vector<std::string> programCommand;

const std::string banner = "Ctrl+C\x82\xC5\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB7\r\n";
const std::string askM = "\x83\x4A\x81\x5B\x83\x68\x96\x87\x90\x94\x81\x46m = ";
const std::string askN = "\x8E\x8E\x8D\x73\x89\xF1\x90\x94\x81\x46n = ";
const std::string before = "\x8E\x8E\x8D\x73\x91\x4F\x81\x46\r\n";
const std::string notANumber =
    "\x90\x94\x92\x6C\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\r\n";
std::string trial(int k) {
  return "\r\n" + std::to_string(k) + "\x89\xF1\x96\xDA:\r\n";
}
const std::string fiveCardsTwoTrials = banner + askM + askN + before + "    1    2    3    4    5" +
                                       trial(1) + "    2    4    5    3    1" + trial(2) +
                                       "    4    3    1    5    2\r\n" + banner + askM + "\r\n";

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

pid_t start(int input, int output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  std::vector<char*> argv = commandLine();
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

int waitFor(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

std::string temporaryFile(std::string_view contents) {
  char path[] = "/tmp/deal-test-XXXXXX";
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
  int status;
};

// Input from a file, output to a file (or to the given device).
Finished runWithFiles(std::string_view input, const char* outputPath = nullptr) {
  const std::string inputPath = temporaryFile(input);
  const std::string ownOutput = temporaryFile("");
  const int in = open(inputPath.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = open(outputPath ? outputPath : ownOutput.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  const pid_t pid = start(in, out);
  close(in);
  close(out);
  EXPECT_NE(pid, -1);
  Finished finished{"", pid == -1 ? -1 : waitFor(pid)};
  finished.output = contentsOf(ownOutput);
  unlink(inputPath.c_str());
  unlink(ownOutput.c_str());
  return finished;
}

// Reads what arrives until `wanted` has been seen or the wait runs out.
bool readUntil(int fd, std::string& seen, std::string_view wanted, int waitMs = PatienceMs) {
  while (seen.find(wanted) == std::string::npos) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, waitMs) <= 0) {
      return false;
    }
    char block[4096];
    const ssize_t got = read(fd, block, sizeof block);
    if (got <= 0) {
      return false;
    }
    seen.append(block, static_cast<std::size_t>(got));
  }
  return true;
}

bool exitedWith(int status, int code) {
  return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

TEST(Files, RunGivesTheExactBytes) {
  const Finished finished = runWithFiles("5\n2\n");
  EXPECT_EQ(finished.output, fiveCardsTwoTrials);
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
  EXPECT_EQ(finished.output, banner + askM + notANumber + askM + askN + before + "    1\r\n" +
                                 banner + askM + "\r\n");
  EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
}

TEST(Files, LongRunKeepsEveryByte) {
  const Finished finished = runWithFiles("1000 7\n");
  // Seven decks of a thousand five-character cards besides the starting deck, with headers.
  std::size_t cards = 0;
  for (std::size_t at = 0; (at = finished.output.find("1000", at)) != std::string::npos; ++at) {
    ++cards;
  }
  EXPECT_EQ(cards, 8u);
  EXPECT_EQ(finished.output.size(), banner.size() * 2 + askM.size() * 2 + askN.size() +
                                        before.size() + 8 * 5000 + 7 * trial(1).size() + 4);
  EXPECT_TRUE(exitedWith(finished.status, 0)) << finished.status;
}

TEST(Files, FullDiskEndsWithFailure) {
  const Finished finished = runWithFiles("5\n2\n", "/dev/full");
  EXPECT_TRUE(exitedWith(finished.status, 1)) << finished.status;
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

// A session at a terminal: the program sees a pseudo-terminal as its console.
struct TerminalSession {
  pid_t pid = -1;
  int terminal = -1;
  std::string seen;

  TerminalSession() {
    std::vector<char*> argv = commandLine();
    pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid == 0) {
      execvp(argv[0], argv.data());
      _exit(127);
    }
  }
  ~TerminalSession() {
    if (terminal != -1) {
      close(terminal);
    }
  }
  bool type(std::string_view keys) {
    return write(terminal, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
  }
  bool shows(std::string_view text) { return readUntil(terminal, seen, text); }
};

TEST(Terminal, ShowsUtf8PromptsBeforeWaitingAndDiesByCtrlC) {
  TerminalSession session;
  ASSERT_GT(session.pid, 0);
  ASSERT_TRUE(session.shows("Ctrl+Cで終了します\r\r\nカード枚数：m = ")) << session.seen;
  ASSERT_TRUE(session.type("5\r"));
  ASSERT_TRUE(session.shows("試行回数：n = ")) << session.seen;
  ASSERT_TRUE(session.type("2\r"));
  ASSERT_TRUE(
      session.shows("    4    3    1    5    2\r\r\nCtrl+Cで終了します\r\r\nカード枚数：m = "))
      << session.seen;
  EXPECT_NE(session.seen.find("試行前：\r\r\n    1    2    3    4    5\r\r\n1回目:\r\r\n"
                              "    2    4    5    3    1"),
            std::string::npos)
      << session.seen;
  ASSERT_TRUE(session.type("\x03"));
  const int status = waitFor(session.pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
}

TEST(Terminal, CtrlDEndsTheInputAndTheProgram) {
  TerminalSession session;
  ASSERT_GT(session.pid, 0);
  ASSERT_TRUE(session.shows("m = ")) << session.seen;
  ASSERT_TRUE(session.type("\x04"));
  EXPECT_TRUE(exitedWith(waitFor(session.pid), 0));
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc < 2 && !GTEST_FLAG_GET(list_tests)) {
    std::fprintf(stderr, "usage: %s [test options] program [its arguments]\n", argv[0]);
    return 2;
  }
  programCommand.assign(argv + 1, argv + argc);
  return RUN_ALL_TESTS();
}
