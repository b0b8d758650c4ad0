# Quality checks: random user input on a real X11 display, and the program's promise to write
# nothing and to talk to nobody but the display, the session bus and the browser hand-off.
# The benchmark lives in bench/ (bash bench/run.sh); the sanitizer run is scripts/sanitize.sh.

# Thousands of seeded random clicks, drags, keys, resizes and About dialog showings
# (RANDOM_EVENTS=N and RANDOM_SEED=S choose the length and the seed).
# The dialog's place is read from the X server itself, through libxcb.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
    pkg_check_modules(QUALITY_XCB QUIET IMPORTED_TARGET xcb)
endif()
if(QUALITY_XCB_FOUND)
    lunar_add_qtest(quality_random_input xcb quality_random_input.cpp)
    target_link_libraries(quality_random_input PRIVATE PkgConfig::QUALITY_XCB)
    set_tests_properties(quality_random_input PROPERTIES TIMEOUT 600)
else()
    message(WARNING "quality_random_input needs libxcb's development files (scripts/packages-quality.txt)")
endif()

# A scripted session of the real program under strace: no file written, no socket but the display's
# and the session bus's, and one hand-off of http://<SiteAddress> to the browser.
lunar_add_script_test(quality_strace quality_strace.sh)
set_tests_properties(quality_strace PROPERTIES RESOURCE_LOCK display LABELS xcb)
