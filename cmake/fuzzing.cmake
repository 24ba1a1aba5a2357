# libFuzzer programs (tests/fuzz/), built by the clang preset. Every target of the build is compiled with
# coverage for the fuzzer, so a fuzzer sees which branches of the libraries an input reached; only the fuzz
# programs themselves link libFuzzer and its main.
option(STACKFORT_FUZZ "Build the libFuzzer programs in tests/fuzz (needs clang)" OFF)
if(STACKFORT_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "STACKFORT_FUZZ needs clang; the clang preset builds the fuzzers")
  endif()
  # -O1 runs an input several times faster than a plain debug build, and keeps assertions and stack traces.
  add_compile_options(-fsanitize=fuzzer-no-link -O1)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()
