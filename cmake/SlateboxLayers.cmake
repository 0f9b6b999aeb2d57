# The layer table: for every library of src/core and src/ui, the layers it links PUBLIC and
# PRIVATE, recorded by slatebox_core_library and slatebox_ui_library from the same lists they
# link, so the include check (tests/IncludeLayers.py) and the build cannot drift apart.

# slatebox_record_layer(<layer> PUBLIC <targets...> PRIVATE <targets...>)
#
# <layer> is a folder under src ("core/session", "ui/editor"); of the targets only our own
# libraries (Slatebox::Core<Name>, Slatebox::UI<Name>) count, each as the folder it builds.
function(slatebox_record_layer layer)
    cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
    set(entry "${layer}")
    foreach(kind PUBLIC PRIVATE)
        set(folders "")
        foreach(target ${ARG_${kind}})
            if(target MATCHES "^Slatebox::(Core|UI)(.)(.*)$")
                string(TOLOWER "${CMAKE_MATCH_1}" root)
                string(TOLOWER "${CMAKE_MATCH_2}" first)
                list(APPEND folders "${root}/${first}${CMAKE_MATCH_3}")
            endif()
        endforeach()
        list(JOIN folders "," folders)
        string(TOLOWER "${kind}" key)
        string(APPEND entry " ${key}=${folders}")
    endforeach()
    set_property(GLOBAL APPEND PROPERTY SLATEBOX_LAYERS "${entry}")
endfunction()

# slatebox_write_layers(<file>)
#
# Writes the table, one layer a line: "<layer> public=<a,b> private=<c>".
function(slatebox_write_layers file)
    get_property(layers GLOBAL PROPERTY SLATEBOX_LAYERS)
    list(JOIN layers "\n" text)
    file(CONFIGURE OUTPUT ${file} CONTENT "${text}\n" @ONLY)
endfunction()
