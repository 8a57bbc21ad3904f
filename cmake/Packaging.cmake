# Linux installation and the Debian package (cpack -G DEB).
#
# The program, numora-data and numora-server go to <prefix>/lib/numora, numora-data and
# numora-server are linked into <prefix>/bin, and <prefix>/bin/numora is the launcher that starts
# the installed program on the school's installation (made by numora-data init or demo; its
# program folder is named in /etc/numora/program-folder, which the package's /etc/numora is there
# for, and which the server's systemd unit reads too). The package holds no data: removing it
# leaves every school's installation, roster and results as they are.

set(NUMORA_LIB_DIR lib/numora)
install(TARGETS numora-data RUNTIME DESTINATION ${NUMORA_LIB_DIR})
if(NUMORA_BUILD_SERVER)
  # The school server, on the PATH too, and a systemd unit that is not enabled by the package.
  install(TARGETS numora-server RUNTIME DESTINATION ${NUMORA_LIB_DIR})
  install(FILES packaging/linux/numora-server.service DESTINATION lib/systemd/system)
endif()
if(NUMORA_BUILD_GUI)
  install(TARGETS numora RUNTIME DESTINATION ${NUMORA_LIB_DIR})
  install(PROGRAMS packaging/linux/numora.sh DESTINATION bin RENAME numora)
  install(FILES packaging/linux/numora.desktop DESTINATION share/applications)
  # The folder for program-folder, the school's setting; the package writes no file into it.
  install(DIRECTORY DESTINATION /etc/numora)
  # The desktop icons, made from the Windows program's icon by scripts/icon-pngs.sh.
  foreach(size 16 24 32 48 64 256)
    install(FILES packaging/linux/icons/numora-${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME numora.png)
  endforeach()
endif()
# numora-data on the PATH: a relative link, so that it finds the program beside its real file.
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(MAKE_DIRECTORY \"\${bin}\")
  file(CREATE_LINK ../${NUMORA_LIB_DIR}/numora-data \"\${bin}/numora-data\" SYMBOLIC)
  if(EXISTS \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${NUMORA_LIB_DIR}/numora-server\")
    file(CREATE_LINK ../${NUMORA_LIB_DIR}/numora-server \"\${bin}/numora-server\" SYMBOLIC)
  endif()
")
install(FILES README.md DESTINATION share/doc/numora)

set(CPACK_PACKAGE_NAME numora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Numora")
set(CPACK_PACKAGE_CONTACT "Numora <numora@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "divisor drill for Japanese schools (ヌモラ)")
set(CPACK_PACKAGE_DESCRIPTION
    "Pupils press every divisor of a target number on a board of 1 to 100; every run is stored in a results file shared by the school, with rankings, charts and teachers' tools. numora-server lets pupils drill in the browser of their own tablets and Chromebooks.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The IPA Gothic fonts keep the text of a printed or saved chart searchable; Noto CJK is the
# windows' fallback.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
include(CPack)
