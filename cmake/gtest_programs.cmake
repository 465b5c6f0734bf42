# Every GoogleTest program here links qv_gtest_main and registers its tests with
# qv_discover_tests. CTest then reads only the exit status: 0 passed, 77 skipped (none failed,
# some skipped), anything else failed. So a program that skipped and then failed, for example
# when LeakSanitizer reports at exit, is reported failed; and on CI (CI=true) a skip fails.
# (gtest_discover_tests also sets a skip rule on the printed "[  SKIPPED ]", which would outrank
# the status; qv_gtest_main never prints it.)
# CTest names are the names GoogleTest knows, without a dump of the parameter's bytes, so they
# stay put from run to run.
add_library(qv_gtest_main STATIC "${CMAKE_CURRENT_LIST_DIR}/../framework/tests/support/gtest_main.cpp")
target_link_libraries(qv_gtest_main PUBLIC GTest::gtest)
if(TARGET qv_warnings)
  target_link_libraries(qv_gtest_main PRIVATE qv_warnings)
endif()

function(qv_discover_tests target)
  get_target_property(libraries ${target} LINK_LIBRARIES)
  if(NOT "qv_gtest_main" IN_LIST libraries)
    message(FATAL_ERROR "${target}: link qv_gtest_main, not GTest::gtest_main: its exit status is "
                        "what tells a skipped test from a failed one")
  endif()
  gtest_discover_tests(${target} NO_PRETTY_VALUES ${ARGN} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()
