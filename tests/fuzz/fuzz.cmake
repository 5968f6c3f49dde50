# The fuzzers of the register file load and of the configuration reader, and
# their bounded runs under ctest. With clang++ each is a libFuzzer target
# (address and undefined-behaviour sanitizers, every report fatal), built as
# a project of its own; without clang, the same targets run under a small
# driver of random and mutated inputs, built with this build's compiler.
# Crashing inputs land in the build's fuzz/ folder: copy them into
# tests/fuzz/corpus/ (or config_corpus/), where the unit tests replay them.
option(MERIDUX_FUZZ_STANDALONE "Use the standalone driver even where clang++ is found" OFF)
set(MERIDUX_FUZZ_SECONDS 20 CACHE STRING "How long the fuzz test runs")

find_program(MERIDUX_CLANGXX NAMES clang++)
set(FUZZ_WORK ${CMAKE_BINARY_DIR}/fuzz)
file(MAKE_DIRECTORY ${FUZZ_WORK}/corpus ${FUZZ_WORK}/config_corpus)

if(MERIDUX_CLANGXX AND NOT MERIDUX_FUZZ_STANDALONE)
  include(ExternalProject)
  ExternalProject_Add(meridux_load_fuzz
    SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz
    BINARY_DIR ${FUZZ_WORK}/build
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${MERIDUX_CLANGXX}
               -DMERIDUX_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}
               -DCMAKE_BUILD_TYPE=RelWithDebInfo
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
  set(FUZZ_BINARY ${FUZZ_WORK}/build/load_fuzz)
  set(CONFIG_FUZZ_BINARY ${FUZZ_WORK}/build/config_fuzz)
else()
  add_executable(meridux_load_fuzz tests/fuzz/load_fuzz.cpp tests/fuzz/standalone_driver.cpp)
  target_link_libraries(meridux_load_fuzz PRIVATE meridux_testing)
  target_compile_options(meridux_load_fuzz PRIVATE ${MERIDUX_WARNINGS})
  set(FUZZ_BINARY $<TARGET_FILE:meridux_load_fuzz>)
  add_executable(meridux_config_fuzz tests/fuzz/config_fuzz.cpp tests/fuzz/standalone_driver.cpp)
  target_link_libraries(meridux_config_fuzz PRIVATE meridux_model)
  target_compile_options(meridux_config_fuzz PRIVATE ${MERIDUX_WARNINGS})
  set(CONFIG_FUZZ_BINARY $<TARGET_FILE:meridux_config_fuzz>)
endif()

# New inputs go to the build's corpus; the kept corpus is only read.
add_test(NAME load_fuzz
  COMMAND ${FUZZ_BINARY} -max_total_time=${MERIDUX_FUZZ_SECONDS} -artifact_prefix=${FUZZ_WORK}/ -timeout=10
          ${FUZZ_WORK}/corpus ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/corpus)
set_tests_properties(load_fuzz PROPERTIES LABELS fuzz TIMEOUT 300)
add_test(NAME config_fuzz
  COMMAND ${CONFIG_FUZZ_BINARY} -max_total_time=${MERIDUX_FUZZ_SECONDS} -artifact_prefix=${FUZZ_WORK}/config- -timeout=10
          ${FUZZ_WORK}/config_corpus ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/config_corpus)
set_tests_properties(config_fuzz PROPERTIES LABELS fuzz TIMEOUT 300)
