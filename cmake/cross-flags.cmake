# A cross build takes no compiler or linker flags from the environment: CFLAGS, CXXFLAGS, CPPFLAGS
# and LDFLAGS, as dpkg-buildflags exports them for a packager, are the build machine's, for its
# own compiler (MinGW's linker knows no -z relro, an ARM compiler no -fcf-protection). A cross
# Debian package takes its own from dpkg-buildflags for its architecture (DEAL_UNDER_DEBIAN_FLAGS).
foreach(flags CFLAGS CXXFLAGS CPPFLAGS LDFLAGS)
  unset(ENV{${flags}})
endforeach()
