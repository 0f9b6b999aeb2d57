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
        ${PREFIX}/share/icons/hicolor/256x256/apps/${app_id}.png
        ${PREFIX}/share/doc/slatebox/copyright)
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
# The package's copyright file, machine-readable, under the project's license.
file(READ ${PREFIX}/share/doc/slatebox/copyright copyright)
foreach(needle "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
        "\nFiles: *\n" "\nLicense: Apache-2.0\n" "/usr/share/common-licenses/Apache-2.0")
    string(FIND "${copyright}" "${needle}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "share/doc/slatebox/copyright lacks ${needle}")
    endif()
endforeach()

# What a software centre shows on the app's page: its license, homepage, screenshots, the input
# it is driven with and a note for the release.
foreach(needle "<launchable type=\"desktop-id\">${app_id}.desktop</launchable>"
        "<project_license>Apache-2.0</project_license>" "<url type=\"homepage\">https://"
        "/project-window.png</image>" "/agent-pane.png</image>" "/cut.png</image>"
        "<control>keyboard</control>" "<control>pointing</control>"
        "<content_rating type=\"oars-1.1\"/>" "<release version=\"")
    string(FIND "${description}" "${needle}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${metainfo} lacks ${needle}")
    endif()
endforeach()
# Each release carries a note.
string(REGEX MATCHALL "<release [^>]*>" releases "${description}")
string(REGEX MATCHALL "<release [^>]*>[ \n]*<description>" described "${description}")
list(LENGTH releases release_count)
list(LENGTH described described_count)
if(NOT release_count EQUAL described_count)
    message(FATAL_ERROR "${metainfo}: ${release_count} releases, ${described_count} with a note")
endif()

# The validators, where the machine has them.
if(DESKTOP_FILE_VALIDATE)
    execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${desktop_file}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "desktop-file-validate: ${output}")
    endif()
endif()
if(APPSTREAMCLI)
    # --no-net: the screenshot and homepage URLs are not fetched. Pedantic, and any line the
    # validator prints about the file (errors, warnings, infos, pedantic notes) fails the check.
    execute_process(COMMAND ${APPSTREAMCLI} validate --pedantic --no-net ${metainfo}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0 OR output MATCHES "(^|\n)[EWIP]: ")
        message(FATAL_ERROR "appstreamcli validate: ${output}")
    endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
