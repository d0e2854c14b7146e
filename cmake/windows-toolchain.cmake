# 64-bit Windows from Linux with MinGW-w64 (its posix-thread compilers, for std::thread), the
# libraries taken only from the ones scripts/windows/deps.sh built into QUOBIX_WINDOWS_DEPS.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(quobix_host x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${quobix_host}-gcc-posix)
set(CMAKE_CXX_COMPILER ${quobix_host}-g++-posix)
set(CMAKE_RC_COMPILER ${quobix_host}-windres)

if(NOT QUOBIX_WINDOWS_DEPS)
  set(QUOBIX_WINDOWS_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build-windows/deps)
endif()
get_filename_component(QUOBIX_WINDOWS_DEPS ${QUOBIX_WINDOWS_DEPS} ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH ${QUOBIX_WINDOWS_DEPS} /usr/${quobix_host})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(ENV{PKG_CONFIG_LIBDIR} ${QUOBIX_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(ZLIB_LIBRARY /usr/${quobix_host}/lib/libz.a CACHE FILEPATH "")
set(ZLIB_INCLUDE_DIR /usr/${quobix_host}/include CACHE PATH "")
set(OPENSSL_USE_STATIC_LIBS TRUE)

# Every program stands alone: the C and C++ runtimes and winpthreads linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Programs built here run under Wine: test discovery at build time and ctest alike.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine.sh)

# GCC 12 at -O3 reports overlapping copies and uninitialised members inside libstdc++'s own
# std::string code, on paths no caller can reach (known false positives of that release,
# which the Linux build's compiler does not give), and -Werror would stop on them.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict -Wno-maybe-uninitialized")
