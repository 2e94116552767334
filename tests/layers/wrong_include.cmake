# Compiles SOURCE (syntax only) with the compiler CXX against two include
# trees: HIGH, the layer whose header it includes, where it must compile, and
# LOW, a layer below that, where it must fail for want of that header.
function(compile tree)
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${tree} ${SOURCE}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(rc ${rc} PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()
compile(${HIGH})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the file does not compile in its own layer:\n${out}")
endif()
compile(${LOW})
if(rc EQUAL 0)
  message(FATAL_ERROR "a header of a higher layer was found from the layer below it")
endif()
if(NOT out MATCHES "script/interpreter\\.hpp")
  message(FATAL_ERROR "the failure is not the missing header:\n${out}")
endif()
