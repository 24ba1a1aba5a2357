# What `cmake --install` puts where, and the Debian package CPack makes of it (scripts/package-deb). The
# content folder's place must match STACKFORT_INSTALLED's; the package is built with it on.
install(TARGETS stackfort RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/stackfort/content)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/stackfort.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/stackfort.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/stackfort-256.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME stackfort.png)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stackfort)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Stackfort maintainers <maintainers@users.noreply.c-seed-d6e64a60.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D harvest-and-defence game steered with one stick")
set(CPACK_PACKAGE_DESCRIPTION
    "Steer a character with an on-screen joystick, harvest trees and rocks, carry the haul as a stack on your\n"
    "back, and walk into deposit points that build towers, unlock areas, open the exit portal or rebuild the\n"
    "headquarters, while enemy bases send growing waves.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps sees only what the executable links. SDL opens the GL libraries at run time: on X11 libGL,
# whose GLX makes the GL ES context, elsewhere (Wayland, or a GLX without ES) libEGL; each needs its Mesa
# driver and the DRI drivers behind them. The renderer opens its font by path. Without these the window cannot
# be made, or the text falls back to ImGui's small built-in font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libglx-mesa0, libegl1, libegl-mesa0, libgl1-mesa-dri, fonts-dejavu-core")
include(CPack)
