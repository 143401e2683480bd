# What `cmake --install` puts where, and the Debian package CPack makes of it.
include(GNUInstallDirs)

set(ORVANE_APP_ID example.pellatra.Orvane)

# The programs: the window only when it is built.
install(TARGETS orvane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(ORVANE_BUILD_GUI)
  install(TARGETS orvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The desktop integration follows the freedesktop.org layout, which only Linux and the other free
# systems read; Windows and macOS get the programs alone.
if(UNIX AND NOT APPLE)
  set(data ${PROJECT_SOURCE_DIR}/data)
  # The metainfo names the release, so its version is the project's.
  configure_file(${data}/${ORVANE_APP_ID}.metainfo.xml ${PROJECT_BINARY_DIR}/data/${ORVANE_APP_ID}.metainfo.xml
                 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/data/${ORVANE_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
  install(FILES ${data}/man/orvane-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  if(ORVANE_BUILD_GUI)
    install(FILES ${data}/${ORVANE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
    # The PNGs are rendered from the SVG once and committed (see data/icons/render), so building needs
    # no SVG renderer.
    install(FILES ${data}/icons/orvane.svg DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps
            RENAME ${ORVANE_APP_ID}.svg)
    foreach(size 48 256)
      install(FILES ${data}/icons/orvane-${size}.png
              DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps RENAME ${ORVANE_APP_ID}.png)
    endforeach()
  endif()
endif()

# The Debian package: `cpack -G DEB` in a build folder (scripts/package). dpkg-shlibdeps names the Qt, ICU
# and C++ runtime packages the programs link.
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VENDOR "Pellatra")
set(CPACK_PACKAGE_CONTACT "Pellatra <orvane@pellatra.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Localise Minecraft mods into Chinese")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvane translates the texts of Minecraft mods into Chinese by editing the string constants of their compiled Java class files. The window orvane and the command-line tool orvane-cli apply and check language packs.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.pellatra.example/Orvane.html")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window draws Chinese with a CJK font, and Qt's own dialogs speak Chinese with its translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_GENERATOR DEB)
include(CPack)
