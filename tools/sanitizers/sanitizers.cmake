# Sanitizer options for the test runs of an ASan+UBSan build, as an `env` prefix for a test's
# CROSSCOMPILING_EMULATOR so that test discovery gets them too. Empty in other builds.
# NO_AT_BRIDGE keeps GTK from loading the accessibility bridge, whose libdbus connection is not
# ours and is sometimes still open at exit.
set(QV_SANITIZER_ENV "")
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
  set(QV_SANITIZER_ENV
      env
      "ASAN_OPTIONS=detect_leaks=1:strict_init_order=1:check_initialization_order=1"
      "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0"
      "UBSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/ubsan.supp:print_stacktrace=1:halt_on_error=1"
      NO_AT_BRIDGE=1)
endif()

# Every test binary of the GTK backend and the desktop services, so a build can ask for just them.
if(NOT TARGET desktop_tests)
  add_custom_target(desktop_tests)
endif()
