# The tools the tests need beyond what building the game needs. The unit tests need few
# (GoogleTest, Qt's test library and private headers, the desktop-file and AppStream
# validators): each is required, and configuring stops at the first one missing. The
# end-to-end tests, the benchmarks and the developer's checks need many more (whole desktop
# sessions, a screen reader, a sound server): each such group is looked for as a whole, and left
# out, or refused, by what the group's option says.
#
#   korravane_require_test_tool(<Debian package> <find command> <its arguments>...)
#   korravane_optional_tests(<option> <what the group is>)
#   korravane_look_for(<option> <Debian package> <find command> <its arguments>...)
#   korravane_tests_wanted(<option> <result variable>)
#
# <find command> is find_program, find_file, find_package or pkg_check_modules, called with
# the arguments as given (find_package and pkg_check_modules quietly). What they find stays
# found: the cached path of a program or file, and a package's imported targets.
#
#   korravane_require_test_tool(libgtest-dev find_package GTest)
#   korravane_look_for(KORRAVANE_E2E xvfb find_program E2E_Xvfb Xvfb)

# Calls the find command; sets <found> in the caller to whether it found anything.
function(_korravane_find found find_command name)
    if(find_command STREQUAL "find_program" OR find_command STREQUAL "find_file")
        cmake_language(CALL ${find_command} ${name} ${ARGN})
        set(result "${${name}}")
    elseif(find_command STREQUAL "find_package" OR find_command STREQUAL "pkg_check_modules")
        cmake_language(CALL ${find_command} ${name} QUIET ${ARGN})
        set(result "${${name}_FOUND}")
    else()
        message(FATAL_ERROR "no find command '${find_command}'")
    endif()
    if(result)
        set(${found} TRUE PARENT_SCOPE)
    else()
        set(${found} FALSE PARENT_SCOPE)
    endif()
endfunction()

macro(korravane_require_test_tool debian_package find_command name)
    _korravane_find(_korravane_found ${find_command} ${name} ${ARGN})
    if(NOT _korravane_found)
        message(FATAL_ERROR
            "The tests need ${debian_package}: ${find_command}(${name}) found nothing.\n"
            "Install it (bash tools/install-deps.sh test installs all the tests need),\n"
            "or configure without the tests:  cmake -DBUILD_TESTING=OFF ...")
    endif()
endmacro()

# AUTO (the default) turns the group on where all it needs is found, ON insists on it, OFF
# leaves it out without looking.
function(korravane_optional_tests option description)
    set(${option} AUTO CACHE STRING "Build and run ${description}: AUTO, ON or OFF")
    set_property(CACHE ${option} PROPERTY STRINGS AUTO ON OFF)
    set_property(GLOBAL PROPERTY ${option}_DESCRIPTION "${description}")
    set_property(GLOBAL PROPERTY ${option}_MISSING "")
endfunction()

# A macro, so that what is found (a package's imported targets) is seen by the caller.
macro(korravane_look_for option debian_package find_command name)
    _korravane_find(_korravane_found ${find_command} ${name} ${ARGN})
    if(NOT _korravane_found)
        set_property(GLOBAL APPEND PROPERTY ${option}_MISSING "${debian_package}")
    endif()
endmacro()

# Whether the group goes into the build: on with all it needs found, forced on with something
# missing stops configuring, on its own with something missing it is left out saying what.
function(korravane_tests_wanted option result)
    get_property(missing GLOBAL PROPERTY ${option}_MISSING)
    list(REMOVE_DUPLICATES missing)
    get_property(description GLOBAL PROPERTY ${option}_DESCRIPTION)
    list(JOIN missing ", " missing_text)
    set(install_hint "bash tools/install-deps.sh test installs them")
    string(TOUPPER "${${option}}" value)
    if(NOT value STREQUAL "AUTO" AND NOT value)
        set(wanted FALSE)
    elseif(NOT missing)
        set(wanted TRUE)
    elseif(NOT value STREQUAL "AUTO")
        message(FATAL_ERROR "${option}=ON, but ${description} lack what these Debian packages "
                            "bring: ${missing_text}; ${install_hint}.")
    else()
        message(STATUS "Left out ${description}, for want of what these Debian packages bring: "
                       "${missing_text}; ${install_hint}.")
        set(wanted FALSE)
    endif()
    add_feature_info(${option} wanted "${description}")
    set(${result} ${wanted} PARENT_SCOPE)
endfunction()
