# Install rules: the binary, its desktop entry, the icons under the name the entry uses, the
# AppStream metainfo and the copyright file. Everything goes under the prefix; start at login is
# the user's own entry, written when they turn it on.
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

install(TARGETS quorvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET fw_gtk AND QV_GTK_MODULE)
  install(TARGETS fw_gtk_module LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/quorvane)
endif()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${QV_DESKTOP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QV_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
# The .deb made from this tree, as it ships: only a build that loads the module ships it.
if(TARGET fw_gtk AND QV_GTK_MODULE)
  add_test(NAME package_deb
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/check_deb.sh ${CMAKE_BINARY_DIR}
                   ${CMAKE_BINARY_DIR}/package)
  set_tests_properties(package_deb PROPERTIES LABELS package TIMEOUT 300)
endif()
