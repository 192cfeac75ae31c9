# Run by cpack for a cross-built Debian package: its dependencies, from what its program links.
# dpkg-shlibdeps cannot tell them there: Debian's cross libraries come with no symbols file, only
# the version of the whole library package, which asks for a newer C library than the program
# needs. The program links the C library alone, so it depends on libc6 from the newest GLIBC_
# version that it asks for; a library of any other package stops the packaging until it is named
# here.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEAL_UNDER_PROGRAM)
  execute_process(COMMAND ${CPACK_DEAL_UNDER_OBJDUMP} -p ${CPACK_DEAL_UNDER_PROGRAM}
                  OUTPUT_VARIABLE DEAL_UNDER_HEADERS COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "NEEDED +[^\n]+" DEAL_UNDER_NEEDED "${DEAL_UNDER_HEADERS}")
  foreach(entry IN LISTS DEAL_UNDER_NEEDED)
    string(REGEX REPLACE "^NEEDED +" "" library "${entry}")
    if(NOT library MATCHES "^(libc\\.so\\.6|libm\\.so\\.6|ld-linux[-a-z0-9_.]*\\.so\\.[0-9]+)$")
      message(FATAL_ERROR "the program links ${library}, for which no Debian package is named")
    endif()
  endforeach()
  string(REGEX MATCHALL "GLIBC_[0-9]+\\.[0-9]+" DEAL_UNDER_VERSIONS "${DEAL_UNDER_HEADERS}")
  set(DEAL_UNDER_NEWEST 0)
  foreach(version IN LISTS DEAL_UNDER_VERSIONS)
    string(REPLACE GLIBC_ "" version ${version})
    if(version VERSION_GREATER DEAL_UNDER_NEWEST)
      set(DEAL_UNDER_NEWEST ${version})
    endif()
  endforeach()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${DEAL_UNDER_NEWEST})")
endif()
