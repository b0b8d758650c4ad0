# Linux desktop integration: installation, the Debian package, Wayland and scaled X11 displays.

# The installed layout with the build's own application id, web address and prefix.
lunar_add_script_test(desktop_install desktop_install.sh
    ${ApplicationId} ${SiteAddress} ${PROJECT_VERSION} ${CMAKE_INSTALL_PREFIX})

# The Debian package: built once more with Debian's hardening flags, judged by lintian, unpacked.
lunar_add_script_test(package_deb package_deb.sh ${ApplicationId} ${SiteAddress} ${PROJECT_VERSION})
set_tests_properties(package_deb PROPERTIES TIMEOUT 900)

# Wayland: each test runs under a private headless weston started by wayland_run.sh. wayland_run
# follows the real program's requests; wayland_tst checks the window from inside the process.
lunar_add_script_test(wayland_run wayland_run.sh ${ApplicationId})
set_tests_properties(wayland_run PROPERTIES LABELS wayland TIMEOUT 120)
lunar_add_qtest(wayland_tst wayland wayland_tst.cpp lunartest.h)
set_tests_properties(wayland_tst PROPERTIES TIMEOUT 120)
# ctest starts the test executable through the script, inside the compositor.
set_property(TARGET wayland_tst PROPERTY CROSSCOMPILING_EMULATOR
    bash ${CMAKE_CURRENT_SOURCE_DIR}/wayland_run.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
    ${CMAKE_CURRENT_BINARY_DIR}/scratch/wayland_tst ${ApplicationId} --)

# The real program on X11 scaled by QT_SCALE_FACTOR and by Xft.dpi: size, place, pictures.
lunar_add_script_test(desktop_scale desktop_scale.sh)
set_tests_properties(desktop_scale PROPERTIES RESOURCE_LOCK display LABELS xcb TIMEOUT 300)
