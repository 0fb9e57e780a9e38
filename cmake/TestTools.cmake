# The tests, the benchmarks and the checks of the launcher files need tools that building and
# playing the game does not: they come with the test set of tools/install-deps.sh, not the play
# set. Each such tool is found through korravane_require_test_tool, which stops configuring at
# the first one missing and says what to do: install the test set, or turn the tests off.
#
#   korravane_require_test_tool(<Debian package> <find command> <its arguments>...)
#
# <find command> is find_program, find_file, find_package or pkg_check_modules, called with
# the arguments as given (find_package and pkg_check_modules quietly). What they find stays
# found: the cached path of a program or file, and a package's imported targets.
#
#   korravane_require_test_tool(clang-format find_program CLANG_FORMAT clang-format)
#   korravane_require_test_tool(libgtest-dev find_package GTest)
function(korravane_require_test_tool debian_package find_command name)
    if(find_command STREQUAL "find_program" OR find_command STREQUAL "find_file")
        cmake_language(CALL ${find_command} ${name} ${ARGN})
        set(found "${${name}}")
    elseif(find_command STREQUAL "find_package" OR find_command STREQUAL "pkg_check_modules")
        cmake_language(CALL ${find_command} ${name} QUIET ${ARGN})
        set(found "${${name}_FOUND}")
    else()
        message(FATAL_ERROR "korravane_require_test_tool: no find command '${find_command}'")
    endif()
    if(NOT found)
        string(JOIN " " call ${name} ${ARGN})
        message(FATAL_ERROR
            "The tests need ${debian_package}: ${find_command}(${call}) found nothing.\n"
            "Install what the tests need with:  bash tools/install-deps.sh test\n"
            "or configure without the tests:  cmake -DBUILD_TESTING=OFF ...")
    endif()
endfunction()
