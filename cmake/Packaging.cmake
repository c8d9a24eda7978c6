# What `cmake --install` puts where, and the Debian package `cpack -G DEB`
# makes of it. Kept apart from the build rules so that adding sources never
# touches it.
include(GNUInstallDirs)

set(PLEXATO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
# GNUInstallDirs would name these after the CMake project ("Plexato"); the
# Debian package and the desktop files use the lower-case program name.
set(PLEXATO_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/plexato)
set(PLEXATO_INSTALL_DATADIR ${CMAKE_INSTALL_DATAROOTDIR}/plexato)

set(plexato_programs plexato-cli plexato-sim)
if(PLEXATO_BUILD_UI)
    list(PREPEND plexato_programs plexato)
endif()
install(TARGETS ${plexato_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Man pages go in compressed, as Debian wants them; -n keeps the archive free
# of a time stamp, so two builds of one source give the same package.
find_program(PLEXATO_GZIP gzip REQUIRED)
set(plexato_man_pages plexato-cli.1 plexato-sim.1)
if(PLEXATO_BUILD_UI)
    list(PREPEND plexato_man_pages plexato.1)
endif()
set(plexato_man_outputs)
foreach(page ${plexato_man_pages})
    set(source ${PROJECT_SOURCE_DIR}/docs/man/${page})
    set(output ${CMAKE_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
        COMMAND ${PLEXATO_GZIP} -9nc ${source} > ${output}
        DEPENDS ${source} VERBATIM)
    list(APPEND plexato_man_outputs ${output})
endforeach()
add_custom_target(plexato_man_pages ALL DEPENDS ${plexato_man_outputs})
install(FILES ${plexato_man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(PLEXATO_BUILD_UI)
    install(FILES ${PLEXATO_PACKAGING_DIR}/plexato.desktop
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
    install(FILES ${PLEXATO_PACKAGING_DIR}/plexato.svg
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
    install(FILES ${PLEXATO_PACKAGING_DIR}/plexato-mime.xml
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/mime/packages RENAME plexato.xml)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PLEXATO_PACKAGING_DIR}/copyright
        DESTINATION ${PLEXATO_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/demo/demo.plex
              ${PROJECT_SOURCE_DIR}/resources/demo/lampe-aus.png
              ${PROJECT_SOURCE_DIR}/resources/demo/lampe-an.png
        DESTINATION ${PLEXATO_INSTALL_DATADIR}/demo)

# The Debian package. Its library dependencies come from dpkg-shlibdeps;
# what the libraries do not name is recommended by hand: Qt's platform
# plugins beyond the X11 and offscreen ones that libqt6gui6 already brings
# (the same package the build machines install), and the fonts the interface
# asks for by name, Latin and Chinese, which Qt replaces by others where they
# lack.
set(PLEXATO_PACKAGE_MAINTAINER "Plexato maintainers <maintainers@plexato.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_NAME plexato)
set(CPACK_PACKAGE_VENDOR "Plexato")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${PLEXATO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "watch and drive small devices over serial lines and UDP")
# One string per line; none may hold a semicolon, the list separator.
set(CPACK_PACKAGE_DESCRIPTION
    "Plexato builds sheets of instruments (numeric displays, gauges, sliders,\n"
    "bar graphs, LEDs, charts, buttons, text senders, file recorders), binds\n"
    "each to channels of a small text protocol with a formula and shows live\n"
    "values from microcontroller boards, test rigs or other programs. It has a\n"
    "raw terminal, a console and project files (.plex), and its interface\n"
    "speaks German, English and Chinese.\n"
    "\n"
    "The package also holds plexato-cli, a headless tool that decodes frames,\n"
    "evaluates formulas and checks project files, and plexato-sim, a device\n"
    "simulator for trying Plexato without hardware.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PLEXATO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(PLEXATO_BUILD_UI)
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-qpa-plugins, fonts-dejavu-core, fonts-wqy-microhei")
endif()
include(CPack)
