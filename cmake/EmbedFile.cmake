# SPDX-License-Identifier: MIT
# skarvel_embed_file(<target> <file> <symbol>)
#
# Compiles the bytes of <file> into <target> as two C-linkage objects:
#     extern "C" const unsigned char <symbol>[];
#     extern "C" const unsigned long <symbol>_size;
# The source is written at build time, so a changed file is embedded again.

set(_SKARVEL_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(skarvel_embed_file target file symbol)
    if(NOT symbol MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
        message(FATAL_ERROR "skarvel_embed_file: '${symbol}' is not a C identifier")
    endif()
    get_filename_component(input "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp")
    add_custom_command(
        OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" -DSKARVEL_EMBED_INPUT=${input}
                -DSKARVEL_EMBED_OUTPUT=${output} -DSKARVEL_EMBED_SYMBOL=${symbol}
                -P "${_SKARVEL_EMBED_SCRIPT}"
        DEPENDS "${input}" "${_SKARVEL_EMBED_SCRIPT}"
        COMMENT "Embedding ${file} as ${symbol}"
        VERBATIM)
    target_sources(${target} PRIVATE "${output}")
endfunction()

# skarvel_embed_nothing(<target> <symbol>)
#
# The same two objects holding no bytes (<symbol>_size is 0), for a build that
# links code naming a file's bytes but never uses them.
function(skarvel_embed_nothing target symbol)
    if(NOT symbol MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
        message(FATAL_ERROR "skarvel_embed_nothing: '${symbol}' is not a C identifier")
    endif()
    set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp")
    file(CONFIGURE OUTPUT "${output}" CONTENT
"// No bytes for ${symbol} in this build (cmake/EmbedFile.cmake).
extern \"C\" {
extern const unsigned char ${symbol}[];
extern const unsigned long ${symbol}_size;
const unsigned char ${symbol}[1] = {0};
const unsigned long ${symbol}_size = 0;
}
")
    target_sources(${target} PRIVATE "${output}")
endfunction()

# Script mode: write the source.
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED SKARVEL_EMBED_INPUT)
    file(READ "${SKARVEL_EMBED_INPUT}" bytes HEX)
    string(LENGTH "${bytes}" digits)
    if(digits EQUAL 0)
        message(FATAL_ERROR "${SKARVEL_EMBED_INPUT} is empty")
    endif()
    # Sixteen bytes a line.
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
    string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
    get_filename_component(name "${SKARVEL_EMBED_INPUT}" NAME)
    file(WRITE "${SKARVEL_EMBED_OUTPUT}.tmp"
"// The bytes of ${name}, written by the build (cmake/EmbedFile.cmake).
extern \"C\" {
extern const unsigned char ${SKARVEL_EMBED_SYMBOL}[];
extern const unsigned long ${SKARVEL_EMBED_SYMBOL}_size;
const unsigned char ${SKARVEL_EMBED_SYMBOL}[] = {
    ${bytes}
};
const unsigned long ${SKARVEL_EMBED_SYMBOL}_size = sizeof ${SKARVEL_EMBED_SYMBOL};
}
")
    file(RENAME "${SKARVEL_EMBED_OUTPUT}.tmp" "${SKARVEL_EMBED_OUTPUT}")
endif()
