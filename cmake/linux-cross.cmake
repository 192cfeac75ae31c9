# Cross-builds the Linux program for the processor that the including toolchain file names, with
# Debian's cross compiler for it (g++-PROCESSOR-linux-gnu). Programs built for it, the tests
# among them, run under qemu-user's emulator of that processor (Debian: qemu-user).
set(CMAKE_SYSTEM_NAME Linux)
set(DEAL_UNDER_TARGET ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
set(CMAKE_C_COMPILER ${DEAL_UNDER_TARGET}-gcc)
set(CMAKE_CXX_COMPILER ${DEAL_UNDER_TARGET}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CMAKE_SYSTEM_PROCESSOR} -L /usr/${DEAL_UNDER_TARGET})
set(CMAKE_FIND_ROOT_PATH /usr/${DEAL_UNDER_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
include(${CMAKE_CURRENT_LIST_DIR}/cross-flags.cmake)
