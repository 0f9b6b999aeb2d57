# Installs the build into a fresh PREFIX and checks the desktop integration landed where a
# freedesktop session looks for it, with the entry that makes "slatebox:" links open the app.
# Run as: cmake -DBUILD_DIR=… -DPREFIX=… [-DDESKTOP_FILE_VALIDATE=…] [-DAPPSTREAMCLI=…] -P …
cmake_minimum_required(VERSION 3.25)
set(app_id com.kestrelory.slatebox)

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result}): ${errors}")
endif()

set(desktop_file ${PREFIX}/share/applications/${app_id}.desktop)
set(metainfo ${PREFIX}/share/metainfo/${app_id}.metainfo.xml)
foreach(installed ${desktop_file} ${metainfo}
        ${PREFIX}/share/icons/hicolor/scalable/apps/${app_id}.svg
        ${PREFIX}/share/icons/hicolor/256x256/apps/${app_id}.png)
    if(NOT EXISTS ${installed})
        message(FATAL_ERROR "not installed: ${installed}")
    endif()
endforeach()

# Whole lines, compared as text: the entry's values hold semicolons, CMake's list separator, so
# each line is passed on its own rather than as a list item.
file(READ ${desktop_file} entry)
function(require_line line)
    string(FIND "\n${entry}" "\n${line}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${desktop_file} lacks the line \"${line}\"")
    endif()
endfunction()
require_line("Exec=slatebox %u")
require_line("MimeType=x-scheme-handler/slatebox;")
require_line("Icon=${app_id}")

file(READ ${metainfo} description)
foreach(needle "<launchable type=\"desktop-id\">${app_id}.desktop</launchable>"
        "<release version=\"")
    string(FIND "${description}" "${needle}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${metainfo} lacks ${needle}")
    endif()
endforeach()

# The validators, where the machine has them.
if(DESKTOP_FILE_VALIDATE)
    execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${desktop_file}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "desktop-file-validate: ${output}")
    endif()
endif()
if(APPSTREAMCLI)
    execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${metainfo}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "appstreamcli validate: ${output}")
    endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
