// Starts the program on a Windows pipe of its own making, writes the answers and closes the pipe,
// as a Windows parent does: the program must take the pipe's end for the end of the input. (Wine
// hands a Linux pipe over in a way that reads as the end at once, so only a pipe made here shows
// what Windows says once the writer has gone.)
// Usage: closed_pipe PROGRAM.exe   Exit status 0 when the run is the expected one.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

const std::string answers = "1 1\n";
// What a file gets: the run of one card and one trial, then the question that the end meets.
const std::string banner = "Ctrl+C\x82\xC5\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB7\r\n";
const std::string askM = "\x83\x4A\x81\x5B\x83\x68\x96\x87\x90\x94\x81\x46m = ";
const std::string expected = banner + askM + "\x8E\x8E\x8D\x73\x89\xF1\x90\x94\x81\x46n = " +
                             "\x8E\x8E\x8D\x73\x91\x4F\x81\x46\r\n    1\r\n1\x89\xF1\x96\xDA:\r\n" +
                             "    1\r\n" + banner + askM + "\r\n";

bool inheritablePipe(HANDLE& read, HANDLE& write, HANDLE& kept) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  return CreatePipe(&read, &write, &inherited, 0) &&
         SetHandleInformation(kept, HANDLE_FLAG_INHERIT, 0);
}

}  // namespace

int main(int count, char** arguments) {
  if (count != 2) {
    std::fprintf(stderr, "usage: closed_pipe PROGRAM.exe\n");
    return 2;
  }
  HANDLE inputRead = nullptr, inputWrite = nullptr, outputRead = nullptr, outputWrite = nullptr;
  if (!inheritablePipe(inputRead, inputWrite, inputWrite) ||
      !inheritablePipe(outputRead, outputWrite, outputRead)) {
    std::fprintf(stderr, "closed_pipe: no pipe (%lu)\n", GetLastError());
    return 1;
  }
  STARTUPINFOA start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = inputRead;
  start.hStdOutput = outputWrite;
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  std::string commandLine = std::string("\"") + arguments[1] + "\"";
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &start, &started)) {
    std::fprintf(stderr, "closed_pipe: cannot start %s (%lu)\n", arguments[1], GetLastError());
    return 1;
  }
  CloseHandle(inputRead);
  CloseHandle(outputWrite);
  DWORD put = 0;
  WriteFile(inputWrite, answers.data(), static_cast<DWORD>(answers.size()), &put, nullptr);
  CloseHandle(inputWrite);
  std::string output;
  char block[4096];
  for (DWORD got = 0; ReadFile(outputRead, block, sizeof block, &got, nullptr) && got > 0;) {
    output.append(block, got);
  }
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(started.hProcess, &status);
  if (status != 0 || output != expected) {
    std::fprintf(stderr, "closed_pipe: status %lu, %zu bytes of output where %zu were expected\n",
                 status, output.size(), expected.size());
    return 1;
  }
  return 0;
}
