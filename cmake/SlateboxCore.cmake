# slatebox_core_library(<subsystem> [PUBLIC <targets...>] [PRIVATE <targets...>])
#
# Each subsystem folder of src/core is a static library of its own, `slatebox_core_<subsystem>`
# with the alias `Slatebox::Core<Subsystem>`, so the link graph states which subsystem may use
# which. PUBLIC lists what the subsystem's headers expose, PRIVATE what only its sources use;
# `Slatebox::Core` gathers them all for the ui and the app. The same lists make the layer table
# (SlateboxLayers.cmake) that the include check reads. A folder of headers only (templates)
# is an INTERFACE library, its PUBLIC list passed on to whoever links it.
function(slatebox_core_library subsystem)
    cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(NOT sources)
        return() # a subsystem folder that holds no code yet
    endif()
    set(target slatebox_core_${subsystem})
    slatebox_alias_name(alias Core ${subsystem})
    slatebox_record_layer(core/${subsystem} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    set(compiled ${sources})
    list(FILTER compiled INCLUDE REGEX "\\.cpp$")
    if(NOT compiled)
        add_library(${target} INTERFACE ${sources})
        add_library(${alias} ALIAS ${target})
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${target} INTERFACE Slatebox::BuildOptions Qt6::Core ${ARG_PUBLIC})
        target_link_libraries(slatebox_core INTERFACE ${target})
        return()
    endif()
    add_library(${target} STATIC ${sources})
    add_library(${alias} ALIAS ${target})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC Slatebox::BuildOptions Qt6::Core ${ARG_PUBLIC})
    if(ARG_PRIVATE)
        target_link_libraries(${target} PRIVATE ${ARG_PRIVATE})
    endif()
    target_link_libraries(slatebox_core INTERFACE ${target})
endfunction()
