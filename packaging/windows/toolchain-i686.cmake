# Cross-compiling for 32-bit Windows with Debian's MinGW-w64 GCC, posix thread model
# (Qt 6 needs std::thread and friends, which the win32 thread model lacks).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(_lunar_mingw_triplet i686-w64-mingw32)
set(CMAKE_C_COMPILER ${_lunar_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_lunar_mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_lunar_mingw_triplet}-windres)
set(CMAKE_AR ${_lunar_mingw_triplet}-gcc-ar-posix CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${_lunar_mingw_triplet}-gcc-ranlib-posix CACHE FILEPATH "Ranlib")

# Headers and libraries come from the MinGW sysroot; build tools (moc, uic, rcc...) from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${_lunar_mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
