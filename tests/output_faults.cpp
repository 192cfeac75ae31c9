// Stands in for the C library's write and close of standard output in the program under test,
// as the test asks through DEAL_UNDER_OUTPUT_FAULT: a device that takes nothing and says no more
// ("write-takes-nothing"), a file system that reports a lost write only when the file is closed
// ("close-fails"), as NFS may, or a close that a signal interrupted once the descriptor was gone
// ("close-interrupted"), as Linux leaves it. It also stands in for the read of standard input:
// "read-would-block" makes the first one find nothing yet (EAGAIN), as when another process that
// shares a non-blocking input took what the wait before the read had seen there.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool asked(const char* fault) {
  const char* chosen = std::getenv("DEAL_UNDER_OUTPUT_FAULT");
  return chosen != nullptr && std::strcmp(chosen, fault) == 0;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  if (fd == STDOUT_FILENO && asked("write-takes-nothing")) {
    return 0;
  }
  return syscall(SYS_write, fd, bytes, count);
}

extern "C" ssize_t read(int fd, void* bytes, size_t count) {
  static bool readBefore = false;
  if (fd == STDIN_FILENO && !readBefore && asked("read-would-block")) {
    readBefore = true;
    errno = EAGAIN;
    return -1;
  }
  return syscall(SYS_read, fd, bytes, count);
}

extern "C" int close(int fd) {
  const long closed = syscall(SYS_close, fd);
  if (fd == STDOUT_FILENO && closed == 0 && asked("close-fails")) {
    errno = EIO;
    return -1;
  }
  if (fd == STDOUT_FILENO && closed == 0 && asked("close-interrupted")) {
    errno = EINTR;
    return -1;
  }
  return static_cast<int>(closed);
}
