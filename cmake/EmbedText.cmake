# Turns a text file into a C++ source that defines `const char *const <symbol>`,
# so shader sources live as real files but are compiled into the program.
function(corvane_embed_text input symbol output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DSYMBOL=${symbol} -DOUTPUT=${output}
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedTextScript.cmake
    DEPENDS ${input} ${CMAKE_SOURCE_DIR}/cmake/EmbedTextScript.cmake
    VERBATIM)
endfunction()
