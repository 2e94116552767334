# What the embedding scripts share: a file's bytes as a C array's lines, and
# a generated file written only when it changes.

# embed_bytes(FILE BYTES_VAR SIZE_VAR): the bytes of FILE as "0xHH," sixteen
# a line (the hex digits cut into lines first, each line's pairs then made
# into 0xHH, one pass over the whole text each), and their count.
function(embed_bytes file bytes_var size_var)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "(................................)" "\\1\n  " hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(${bytes_var} "${bytes}" PARENT_SCOPE)
  set(${size_var} ${size} PARENT_SCOPE)
endfunction()

# write_if_changed(PATH CONTENT): so that an unchanged file compiles nothing
# again.
function(write_if_changed path content)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${path} "${content}")
endfunction()
