# Adds every child folder of DIR that holds a CMakeLists.txt, so that each subsystem
# keeps its own build file.
function(vyr_add_children dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
       ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# vyr_test(NAME SOURCES... LIBS lib...) builds one GoogleTest program and registers its tests
# with ctest, headless. Tests that read the shipped tables in data/ in place run side by side:
# readers share a table's lock (only a change takes it alone, and no test changes data/).
function(vyr_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  # The helpers all tests share: "support/tempdir.h", "support/crashpoint.h".
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    VYR_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VYR_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

include(GoogleTest)

# vyr_fuzz(NAME SOURCES... LIBS lib... [SECONDS n]) builds a fuzz target (a file that defines
# LLVMFuzzerTestOneInput) with our own driver, and registers two ctest tests: fuzz_NAME_corpus
# replays every file of fuzz/NAME/corpus once, and fuzz_NAME feeds random inputs and mutations
# of those files for a bounded time, saving any input that crashes the target into the corpus
# (where the replay test then fails on it until it is mended).
function(vyr_fuzz name)
  cmake_parse_arguments(F "" "SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_SECONDS)
    set(F_SECONDS 20)
  endif()
  add_executable(fuzz_${name} ${F_SOURCES} ${F_UNPARSED_ARGUMENTS} ${PROJECT_SOURCE_DIR}/fuzz/driver.cpp)
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS} Threads::Threads)
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME fuzz_${name}_corpus COMMAND fuzz_${name} --replay ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
  # The suite's run is repeatable (one seed); a run by hand without --seed explores anew.
  add_test(NAME fuzz_${name}
           COMMAND fuzz_${name} --seconds ${F_SECONDS} --seed 20261225 --corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
  # abort_on_error: an undefined-behaviour report then ends in SIGABRT, which the driver's
  # handler catches to save the input (the sanitizer's own exit skips it).
  set_tests_properties(fuzz_${name}_corpus fuzz_${name} PROPERTIES
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1"
                       TIMEOUT 300)
endfunction()
