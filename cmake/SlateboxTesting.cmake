# slatebox_add_test(<name> LABELS <labels...> [SOURCES <files...>] [LIBRARIES <targets...>]
#                   [LAUNCHER <command...>] [TIMEOUT <seconds>] [SERVER])
#
# One QtTest executable per unit under test, linked against the libraries it tests (sources are
# never compiled into tests twice). SOURCES defaults to <name>.cpp, LIBRARIES to the whole of
# Slatebox::Core, TIMEOUT to 300 s. Each test runs with its own throwaway HOME and XDG folders
# so nothing ever touches the real user's files. LAUNCHER runs the executable through a wrapper
# (tests/support/with-secret-service, say); SERVER builds the reference service first and hands
# its path to the test in SLATEBOX_SERVER_BINARY.
function(slatebox_add_test name)
    cmake_parse_arguments(ARG "SERVER;INTEGRATION" "TIMEOUT" "SOURCES;LABELS;LIBRARIES;LAUNCHER"
        ${ARGN})
    if(ARG_INTEGRATION)
        list(PREPEND ARG_LABELS integration)
    endif()
    if(NOT ARG_SOURCES)
        set(ARG_SOURCES ${name}.cpp)
    endif()
    if(NOT ARG_LIBRARIES)
        set(ARG_LIBRARIES Slatebox::Core)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Slatebox::TestSupport Qt6::Test ${ARG_LIBRARIES})
    if(ARG_LAUNCHER)
        add_test(NAME ${name} COMMAND ${ARG_LAUNCHER} $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()

    set(home ${CMAKE_BINARY_DIR}/test-homes/${name})
    set(environment SLATEBOX_TESTING=1 QT_QPA_PLATFORM=offscreen HOME=${home}
        XDG_DATA_HOME=${home}/.local/share XDG_CONFIG_HOME=${home}/.config
        XDG_CACHE_HOME=${home}/.cache XDG_RUNTIME_DIR=${home}/run
        SLATEBOX_SOURCE_DIR=${PROJECT_SOURCE_DIR})
    if(ARG_SERVER)
        add_dependencies(${name} slatebox-server)
        list(APPEND environment SLATEBOX_SERVER_BINARY=$<TARGET_FILE:slatebox-server>)
    endif()
    set_tests_properties(${name} PROPERTIES
        LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${environment}")
    file(MAKE_DIRECTORY ${home}/run)
    file(CHMOD ${home}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endfunction()

# slatebox_add_integration_test(<name> LABELS <labels...> [the options of slatebox_add_test])
#
# A test of real parts (git over HTTP, the reference service, the file system): labelled
# `integration` ahead of its own labels.
function(slatebox_add_integration_test name)
    slatebox_add_test(${name} INTEGRATION ${ARGN})
endfunction()

# slatebox_add_folder_tests(LABELS <labels...> [LIBRARIES <targets...>] [EXCEPT <names...>])
#
# Adds one test per tst_*.cpp in the calling folder, named after the file. Tests that need other
# labels (integration, ui) are listed in EXCEPT and declared on their own.
function(slatebox_add_folder_tests)
    cmake_parse_arguments(ARG "" "" "LABELS;LIBRARIES;EXCEPT" ${ARGN})
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    foreach(source ${test_sources})
        get_filename_component(name ${source} NAME_WE)
        if(NOT name IN_LIST ARG_EXCEPT)
            slatebox_add_test(${name} SOURCES ${source} LABELS ${ARG_LABELS}
                LIBRARIES ${ARG_LIBRARIES})
        endif()
    endforeach()
endfunction()
