# ccache, where the machine has it, keeps the rebuild of an unchanged file short: in another
# checkout of the sources (paths are taken relative to the source folder, and the build folder is
# left out of the hash), in the sanitizer tree, and with the precompiled headers, whose time
# stamps it is told to ignore. A launcher given on the command line is kept.
option(DIRON_CCACHE "Compile through ccache when it is installed" ON)
find_program(DIRON_CCACHE_PROGRAM ccache)
if(DIRON_CCACHE AND DIRON_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        "${CMAKE_COMMAND}" -E env "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=1
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        "${DIRON_CCACHE_PROGRAM}")
endif()
