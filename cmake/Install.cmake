# cmake --install: the Filesystem Hierarchy Standard layout, and the Debian package (cpack -G DEB).
#   bin/                        the program and its tools
#   share/vyrlume/              the shipped sky data, profile, help, images (the program copies
#                               what the user's folder lacks on its first start)
#   share/applications, share/icons/hicolor, share/metainfo, share/man/man1, share/doc/vyrlume
include(GNUInstallDirs)

set(vyr_app_id org.vyrlume.Vyrlume)
set(vyr_programs vyrlume vyrlume-chart vyrlume-ephem vyrlume-db vyrlume-scope-sim vyrview)
set(vyr_man_pages vyrlume vyrlume-chart vyrlume-ephem vyrlume-db vyrlume-scope-sim vyrview)
# Built by its own folder when it is there.
if(TARGET vyrlume-plan)
  list(APPEND vyr_programs vyrlume-plan)
  list(APPEND vyr_man_pages vyrlume-plan)
endif()

install(TARGETS ${vyr_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vyrlume)

set(vyr_pack ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${vyr_pack}/${vyr_app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${vyr_pack}/${vyr_app_id}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${vyr_pack}/${vyr_app_id}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
configure_file(${vyr_pack}/${vyr_app_id}.metainfo.xml ${CMAKE_BINARY_DIR}/packaging/${vyr_app_id}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${vyr_app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Man pages, compressed as Debian wants them.
find_program(VYR_GZIP gzip REQUIRED)
foreach(page ${vyr_man_pages})
  configure_file(${vyr_pack}/man/${page}.1 ${CMAKE_BINARY_DIR}/packaging/man/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/man/${page}.1.gz
                     COMMAND ${VYR_GZIP} -9nkf ${CMAKE_BINARY_DIR}/packaging/man/${page}.1
                     DEPENDS ${CMAKE_BINARY_DIR}/packaging/man/${page}.1 VERBATIM)
  list(APPEND vyr_man_gz ${CMAKE_BINARY_DIR}/packaging/man/${page}.1.gz)
endforeach()
add_custom_target(vyr_man ALL DEPENDS ${vyr_man_gz})
install(FILES ${vyr_man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian's copyright file and changelog.
install(FILES ${vyr_pack}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vyrlume)
configure_file(${vyr_pack}/changelog ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
                   COMMAND ${VYR_GZIP} -9nkf ${CMAKE_BINARY_DIR}/packaging/changelog
                   DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog VERBATIM)
add_custom_target(vyr_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vyrlume)

# The package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vyrlume)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Vyrlume developers <developers@vyrlume.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "planetarium and observing assistant for amateur astronomers")
set(CPACK_PACKAGE_DESCRIPTION
    "Vyrlume draws the sky for your site and time: stars and deep-sky objects,
constellation figures and boundaries, the Sun, the Moon, the planets, Pluto
and a comet. It keeps an object database and an observing log in dBASE IV
tables, prints finder charts, exchanges the log as OAL documents and drives
a computerised telescope over a serial port.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vyrlume.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The fonts the chart and the lists are drawn with.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
include(CPack)

# Everything the installation holds, and nothing more (./package builds only this).
add_custom_target(vyr_installed DEPENDS ${vyr_programs} vyr_man vyr_changelog)
