cmake_minimum_required(VERSION 3.25)
# Fails when a view under src/ui makes a widget that guesses its text format: a QLabel other than
# PlainLabel, or a QMessageBox not made by LiteralText::messageBox. Run with -DSOURCE_DIR=<src/ui>.
file(GLOB_RECURSE sources ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(allowed widgets/PlainLabel.h widgets/PlainLabel.cpp widgets/LiteralText.cpp)
set(failures "")
foreach(source ${sources})
    file(RELATIVE_PATH relative ${SOURCE_DIR} ${source})
    if(relative IN_LIST allowed)
        continue()
    endif()
    file(STRINGS ${source} lines REGEX "QLabel|QMessageBox")
    foreach(line IN LISTS lines)
        if(line MATCHES "(^|[^A-Za-z0-9_])QLabel([^A-Za-z0-9_]|$)"
           OR line MATCHES "new QMessageBox[ ({]"
           OR line MATCHES "QMessageBox::(about|critical|information|question|warning)\\(")
            string(STRIP "${line}" line)
            string(APPEND failures "  ${relative}: ${line}\n")
        endif()
    endforeach()
endforeach()
if(failures)
    message(FATAL_ERROR "Use PlainLabel and LiteralText::messageBox, which show untrusted text "
                        "as written:\n${failures}")
endif()
