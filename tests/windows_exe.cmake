# The Windows program: the static check that packaging/windows/build.sh applies to every .exe it
# makes, tried on small fixture programs built with the 32-bit MinGW compiler.
# (Building the real .exe and running it under Wine is packaging/windows/ci.sh's part.)
add_test(NAME windows_check_exe
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows_check_exe.sh ${PROJECT_SOURCE_DIR}
            ${CMAKE_CURRENT_BINARY_DIR}/scratch/windows_check_exe)
set_tests_properties(windows_check_exe PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
