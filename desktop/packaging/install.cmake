# Install rules, which the Debian package's build runs: the binary, its GTK module, its desktop
# entry, the icons under the name the entry uses, the AppStream metainfo and the man page.
# Everything goes under the prefix; start at login is the user's own entry, written when they
# turn it on. The copyright file and the AppArmor profile are the Debian package's (debian/).
include(GNUInstallDirs)

set(QV_DESKTOP_ID com.brellwick.quorvane)
set(QV_METAINFO ${CMAKE_CURRENT_LIST_DIR}/${QV_DESKTOP_ID}.metainfo.xml)

# The package takes its version from the metainfo's newest release: it must be this version.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QV_METAINFO}")
file(READ "${QV_METAINFO}" QV_METAINFO_TEXT)
if(NOT QV_METAINFO_TEXT MATCHES "<release version=\"([^\"]*)\""
   OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "${QV_METAINFO}: the first <release> must be version ${PROJECT_VERSION}")
endif()
# So must the Debian package's newest changelog entry.
set(QV_DEB_CHANGELOG ${PROJECT_SOURCE_DIR}/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QV_DEB_CHANGELOG}")
file(STRINGS "${QV_DEB_CHANGELOG}" QV_DEB_HEAD LIMIT_COUNT 1)
if(NOT QV_DEB_HEAD MATCHES "^quorvane \\(([^)]*)\\)" OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "${QV_DEB_CHANGELOG}: the first entry must be version ${PROJECT_VERSION}")
endif()

install(TARGETS quorvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET fw_gtk AND QV_GTK_MODULE)
  install(TARGETS fw_gtk_module LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/quorvane)
endif()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${QV_DESKTOP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QV_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/quorvane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# hicolor folder for each icon file; the @2x picture of 128 is 256 pixels wide.
foreach(pair "32x32.png=32x32" "128x128.png=128x128" "128x128@2x.png=256x256")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 file)
  list(GET pair 1 size)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/../icons/${file}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
          RENAME ${QV_DESKTOP_ID}.png)
endforeach()

# The package checks (`ctest -L package`); tools/deps.sh installs the tools they run.
add_test(NAME desktop_entry_valid
         COMMAND desktop-file-validate ${CMAKE_CURRENT_LIST_DIR}/${QV_DESKTOP_ID}.desktop)
add_test(NAME metainfo_valid COMMAND appstreamcli validate --no-net --strict ${QV_METAINFO})
set_tests_properties(desktop_entry_valid metainfo_valid PROPERTIES LABELS package)
# The Debian packages, built from this tree by tools/package.sh as they ship, and checked; only
# a build that loads the module (the ci preset) makes them, so they run once in tools/test.sh.
if(TARGET fw_gtk AND QV_GTK_MODULE)
  set(QV_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
  add_test(NAME package_build COMMAND bash ${PROJECT_SOURCE_DIR}/tools/package.sh ${QV_PACKAGE_DIR})
  set_tests_properties(package_build PROPERTIES FIXTURES_SETUP deb_packages TIMEOUT 1800
                       PROCESSORS 4 ENVIRONMENT DEB_BUILD_OPTIONS=parallel=4)
  add_test(NAME package_lintian
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_lintian.sh ${QV_PACKAGE_DIR})
  add_test(NAME package_contents
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_contents.sh ${QV_PACKAGE_DIR})
  # Installed, the autopkgtest smoke test runs against it before the purge.
  add_test(NAME package_install
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_install.sh ${QV_PACKAGE_DIR}
                   debian/tests/handover)
  set_tests_properties(package_lintian package_contents package_install PROPERTIES
                       FIXTURES_REQUIRED deb_packages TIMEOUT 600)
  # The checks and tools/package.sh themselves, against fixtures and broken or missing tools.
  add_test(NAME package_checks_fail COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/tests/checks_test.sh)
  add_test(NAME package_script COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/tests/package_sh_test.sh)
  add_test(NAME package_apparmor_profile
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/tests/apparmor_profile_test.sh)
  set_tests_properties(package_checks_fail package_script package_apparmor_profile PROPERTIES
                       TIMEOUT 300)
  set_tests_properties(package_build package_lintian package_contents package_install
                       package_checks_fail package_script package_apparmor_profile PROPERTIES
                       LABELS package SKIP_RETURN_CODE 77)
endif()
