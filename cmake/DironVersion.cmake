# The one version of every program: the project version, and when the sources are a git checkout
# the commit they are built from, taken from git describe:
#   0.1                      on the commit tagged v0.1, nothing changed
#   0.1+git42.g1a2b3c4       42 commits after the last v* tag (or from the start when untagged)
#   0.1+git42.g1a2b3c4.dirty the same with changes not committed
# The form sorts in commit order and is a valid Debian version.
#
# Included, it defines diron_version(<out-var> <source-dir> <project-version>). Run as a script
#   cmake -DSOURCE_DIR=... -DPROJECT_VERSION=... -DOUTPUT=.../DironVersion.h -P DironVersion.cmake
# it writes the header the programs include, touching it only when the version changed.

function(diron_version out source_dir base)
    set(version "${base}")
    find_program(DIRON_GIT git)
    if(DIRON_GIT AND EXISTS "${source_dir}/.git")
        execute_process(
            COMMAND "${DIRON_GIT}" describe --tags --long --always --dirty --match "v[0-9]*"
            WORKING_DIRECTORY "${source_dir}"
            OUTPUT_VARIABLE describe
            RESULT_VARIABLE failed
            OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        set(count "")
        if(NOT failed AND describe MATCHES "^v(.+)-([0-9]+)-g([0-9a-f]+)(-dirty)?$")
            set(tag "${CMAKE_MATCH_1}")
            set(count "${CMAKE_MATCH_2}")
            set(hash "${CMAKE_MATCH_3}")
            set(dirty "${CMAKE_MATCH_4}")
        elseif(NOT failed AND describe MATCHES "^([0-9a-f]+)(-dirty)?$")
            set(tag "")
            set(hash "${CMAKE_MATCH_1}")
            set(dirty "${CMAKE_MATCH_2}")
            execute_process(
                COMMAND "${DIRON_GIT}" rev-list --count HEAD
                WORKING_DIRECTORY "${source_dir}"
                OUTPUT_VARIABLE count
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        endif()
        if(NOT count STREQUAL "")
            if(NOT (count EQUAL 0 AND tag STREQUAL base AND NOT dirty))
                set(version "${base}+git${count}.g${hash}")
                if(dirty)
                    string(APPEND version ".dirty")
                endif()
            endif()
        endif()
    endif()
    set(${out} "${version}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED OUTPUT)
    diron_version(DIRON_VERSION "${SOURCE_DIR}" "${PROJECT_VERSION}")
    configure_file("${CMAKE_CURRENT_LIST_DIR}/DironVersion.h.in" "${OUTPUT}" @ONLY)
endif()
