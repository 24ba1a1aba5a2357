# Cross-builds for 64-bit ARM Linux with Debian's cross compiler and the arm64 libraries installed beside the
# host's (multiarch, /usr/lib/aarch64-linux-gnu). Programs the build runs itself (gtest's test listing) and
# the tests go through qemu-user. scripts/cross installs all of it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for the arm64 libraries")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)
