# Linux installer: a .deb made by CPack from the build tree (`cpack -G DEB`).
# The program and its local API server share one folder, /usr/lib/kova, since
# the program starts `node-server` from beside its own executable; /usr/bin/kova
# links there. Windows installer settings live as data in config/bundle.json.
include(GNUInstallDirs)

# A fixed lib/kova, not the multiarch library folder: the folder holds programs.
set(KOVA_INSTALL_DIR lib/kova)

if(TARGET kova)
  install(TARGETS kova RUNTIME DESTINATION ${KOVA_INSTALL_DIR})
  # A relative link, so the package also works under another prefix.
  set(_kova_link ${CMAKE_BINARY_DIR}/packaging/kova)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
  file(RELATIVE_PATH _kova_target /${CMAKE_INSTALL_BINDIR} /${KOVA_INSTALL_DIR}/kova)
  file(CREATE_LINK ${_kova_target} ${_kova_link} SYMBOLIC)
  install(FILES ${_kova_link} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The keeper the server runs under is looked for beside the program as well.
if(TARGET process-keeper)
  install(TARGETS process-keeper RUNTIME DESTINATION ${KOVA_INSTALL_DIR})
endif()

if(EXISTS ${CMAKE_SOURCE_DIR}/binaries/node-server)
  install(PROGRAMS ${CMAKE_SOURCE_DIR}/binaries/node-server DESTINATION ${KOVA_INSTALL_DIR})
endif()

# The packaging icons under the freedesktop names; 128x128@2x is the 256 pixel file.
foreach(_kova_icon IN ITEMS "32x32.png;32x32" "128x128.png;128x128" "128x128@2x.png;128x128@2" "icon.png;512x512")
  list(GET _kova_icon 0 _kova_icon_file)
  list(GET _kova_icon 1 _kova_icon_size)
  install(FILES ${CMAKE_SOURCE_DIR}/icons/${_kova_icon_file}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_kova_icon_size}/apps
          RENAME kova.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/config/linux/kova.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# What Debian asks of every package: the copyright in its machine-readable
# form, the changelog and the manual page, the last two compressed as dpkg
# would (gzip -9n: best compression, no name or time stamp in the header).
# The changelog is history and names each version; the manual page takes the
# version from config/app.json.
set(_kova_linux ${CMAKE_SOURCE_DIR}/config/linux)
file(STRINGS ${_kova_linux}/changelog _kova_changelog_top LIMIT_COUNT 1)
if(NOT _kova_changelog_top MATCHES "^kova \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "config/linux/changelog: the newest entry is not for version ${PROJECT_VERSION}: ${_kova_changelog_top}")
endif()
configure_file(${_kova_linux}/kova.1.in ${CMAKE_BINARY_DIR}/packaging/kova.1.source @ONLY)
set(_kova_compressed)
foreach(_kova_doc IN ITEMS "changelog;${_kova_linux}/changelog" "kova.1;${CMAKE_BINARY_DIR}/packaging/kova.1.source")
  list(GET _kova_doc 0 _kova_doc_name)
  list(GET _kova_doc 1 _kova_doc_source)
  set(_kova_out ${CMAKE_BINARY_DIR}/packaging/${_kova_doc_name})
  add_custom_command(
    OUTPUT ${_kova_out}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${_kova_doc_source} ${_kova_out}
    COMMAND gzip -9nf ${_kova_out}
    DEPENDS ${_kova_doc_source}
    COMMENT "Compressing ${_kova_doc_name} for the package"
    VERBATIM)
  list(APPEND _kova_compressed ${_kova_out}.gz)
endforeach()
add_custom_target(kova_package_docs ALL DEPENDS ${_kova_compressed})
install(FILES ${_kova_linux}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kova)
install(FILES ${CMAKE_BINARY_DIR}/packaging/kova.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kova)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Corvane Technologies")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "accounting, GST invoicing and inventory for Indian firms")
set(CPACK_PACKAGE_DESCRIPTION "KOVA keeps the accounts, GST invoices, inventory and payroll of a business.
This package holds the desktop program, which shows KOVA in a window of
its own with an icon in the notification area, and the local API server
that the program starts beside itself.")
set(CPACK_PACKAGE_CONTACT "Corvane Technologies <support@corvane.com>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The build keeps its debug information; the packaged program does not.
set(CPACK_STRIP_FILES ON)
# Shared libraries found by dpkg-shlibdeps, plus Node.js for the local API server.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "nodejs")
# No maintainer scripts and no Conflicts or Breaks: dpkg and apt install an
# older version over a newer one when asked, and nothing here refuses it.
include(CPack)
