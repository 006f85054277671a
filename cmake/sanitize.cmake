# Sanitizer build: every target of this build with AddressSanitizer and
# UndefinedBehaviorSanitizer, stopping at the first report.
#   cmake -S . -B out/asan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
#         -DPARTCODEC_SANITIZE=ON -DPARTCODEC_CROSS=OFF
option(PARTCODEC_SANITIZE "Build every target with ASan and UBSan" OFF)

set(PARTCODEC_SANITIZE_FLAGS
  -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)

if(PARTCODEC_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PARTCODEC_SANITIZE wants clang: -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(${PARTCODEC_SANITIZE_FLAGS} -g)
  add_link_options(-fsanitize=address,undefined)
endif()

# A normal build can run the suite of a sanitizer build as one of its own
# tests: set this to that build's folder (built beforehand).
set(PARTCODEC_SANITIZER_BUILD "" CACHE PATH
  "Folder of a sanitizer build whose tests and fuzz targets this build runs")

# Labels of tests that the sanitizer suite leaves out: the fuzz runs are
# tests of their own here, the static checks don't depend on the build, and
# the Windows, DOS, web server and cluster runs don't start the sanitized
# program.
set(PARTCODEC_SANITIZER_SKIPS "^(fuzz|static|wine|dos|http|cluster)$")

# Registers sanitizer_suite: ctest in the sanitizer build, with reports
# that end the run and leak checks at exit.
function(partcodec_sanitizer_suite)
  if(NOT PARTCODEC_SANITIZER_BUILD)
    return()
  endif()
  include(ProcessorCount)
  ProcessorCount(jobs)
  if(jobs EQUAL 0)
    set(jobs 4)
  endif()
  add_test(NAME sanitizer_suite
    COMMAND ${CMAKE_COMMAND} -E env
      ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1
      UBSAN_OPTIONS=print_stacktrace=1
      ${CMAKE_CTEST_COMMAND} --test-dir ${PARTCODEC_SANITIZER_BUILD}
        -LE ${PARTCODEC_SANITIZER_SKIPS} -j${jobs} --output-on-failure --no-tests=error)
  set_tests_properties(sanitizer_suite PROPERTIES LABELS sanitize TIMEOUT 1800)
endfunction()
