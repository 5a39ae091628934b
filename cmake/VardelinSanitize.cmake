# Instrumented builds; the default build is left untouched.
#
# VARDELIN_SANITIZE: every target with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report aborts the program, so a test that
# triggers one fails.
#
# VARDELIN_FUZZ (clang only): additionally instruments every library for
# libFuzzer and builds the fuzz targets of fuzz/. The suites and benchmarks
# are not needed there and are switched off by scripts/fuzz.
option(VARDELIN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VARDELIN_FUZZ "Build the libFuzzer targets (clang)" OFF)

if(VARDELIN_SANITIZE OR VARDELIN_FUZZ)
  set(vardelin_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${vardelin_sanitizers})
  add_link_options(-fsanitize=address,undefined)
endif()

if(VARDELIN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VARDELIN_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  # Coverage feedback in every library; only the fuzz targets link the driver.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
