# Install rules: the binary, its desktop entry, and the icons under the name the entry uses.
include(GNUInstallDirs)

set(QV_DESKTOP_ID com.brellwick.quorvane)

install(TARGETS quorvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET fw_gtk AND QV_GTK_MODULE)
  install(TARGETS fw_gtk_module LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/quorvane)
endif()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${QV_DESKTOP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# hicolor folder for each icon file; the @2x picture of 128 is 256 pixels wide.
foreach(pair "32x32.png=32x32" "128x128.png=128x128" "128x128@2x.png=256x256")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 file)
  list(GET pair 1 size)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/../icons/${file}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps
          RENAME ${QV_DESKTOP_ID}.png)
endforeach()

find_program(QV_DESKTOP_FILE_VALIDATE desktop-file-validate)
if(QV_DESKTOP_FILE_VALIDATE)
  add_test(NAME desktop_entry_valid
           COMMAND ${QV_DESKTOP_FILE_VALIDATE} ${CMAKE_CURRENT_LIST_DIR}/${QV_DESKTOP_ID}.desktop)
endif()
