# slatebox_ui_library(<folder> SOURCES <files...> [UI <folders...>] [PUBLIC <targets...>]
#                     [PRIVATE <targets...>])
#
# Each folder of src/ui is a static library of its own, `slatebox_ui_<folder>` with the alias
# `Slatebox::UI<Folder>`. UI names the ui folders it is built over (linked PUBLIC): those are the
# only ui folders its files may include, which the include check enforces. Sources are listed by
# hand. `Slatebox::UI` gathers every folder, with the whole core, for the app and the tests.
function(slatebox_ui_library folder)
    cmake_parse_arguments(ARG "" "" "SOURCES;UI;PUBLIC;PRIVATE" ${ARGN})
    set(target slatebox_ui_${folder})
    slatebox_alias_name(alias UI ${folder})
    set(below "")
    foreach(name ${ARG_UI})
        slatebox_alias_name(lower UI ${name})
        list(APPEND below ${lower})
    endforeach()
    add_library(${target} STATIC ${ARG_SOURCES})
    add_library(${alias} ALIAS ${target})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC Slatebox::BuildOptions Qt6::Widgets ${below}
        ${ARG_PUBLIC})
    if(ARG_PRIVATE)
        target_link_libraries(${target} PRIVATE ${ARG_PRIVATE})
    endif()
    target_link_libraries(slatebox_ui INTERFACE ${target})
    slatebox_record_layer(ui/${folder} PUBLIC ${below} ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()
