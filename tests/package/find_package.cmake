# Installs kelter into a prefix inside the build tree, checks that the only
# headers installed are include/kelter/*.hpp, that the installed command
# runs the application it carries and that its installed program files
# compile, then configures, builds and
# runs examples/embed against it: one program on kelter::kelter, one on
# kelter::frontend. With LAYERED, kelter::kelter must bring neither libpng
# nor zlib.
set(prefix ${BUILD}/package-test/prefix)
set(example ${BUILD}/package-test/example)
file(REMOVE_RECURSE ${BUILD}/package-test)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "install failed")
endif()

file(GLOB_RECURSE headers RELATIVE ${prefix} ${prefix}/*.h ${prefix}/*.hh ${prefix}/*.hpp
     ${prefix}/*.hxx ${prefix}/*.ipp ${prefix}/*.inl)
file(GLOB_RECURSE included RELATIVE ${prefix} ${prefix}/include/*)
list(APPEND headers ${included})
list(REMOVE_DUPLICATES headers)
foreach(h ${headers})
  if(NOT h MATCHES "^include/kelter/[^/]+\\.hpp$")
    message(FATAL_ERROR "installed a header outside include/kelter/*.hpp: ${h}")
  endif()
endforeach()
if(NOT EXISTS ${prefix}/include/kelter/version.hpp)
  message(FATAL_ERROR "include/kelter/version.hpp was not installed")
endif()
# The installed targets put include/ on their users' path and nothing else.
file(GLOB targets ${prefix}/lib*/cmake/kelter/kelter*Targets*.cmake)
foreach(t ${targets})
  file(STRINGS ${t} dirs REGEX "INTERFACE_INCLUDE_DIRECTORIES")
  foreach(d ${dirs})
    string(STRIP "${d}" d)
    if(NOT d STREQUAL "INTERFACE_INCLUDE_DIRECTORIES \"\${_IMPORT_PREFIX}/include\"")
      message(FATAL_ERROR "an installed target puts more than include/ on the path: ${d}")
    endif()
  endforeach()
endforeach()
if(LAYERED)
  file(GLOB targets ${prefix}/lib*/cmake/kelter/kelterTargets*.cmake)
  foreach(t ${targets})
    file(READ ${t} content)
    if(content MATCHES "PNG|ZLIB")
      message(FATAL_ERROR "kelter::kelter brings libpng or zlib: ${t}")
    endif()
  endforeach()
endif()

# The installed command runs its built-in application anywhere: a page of
# it after no key, in a folder outside both trees.
execute_process(COMMAND ${prefix}/bin/kelter shot --demo "" --text -o -
  WORKING_DIRECTORY ${BUILD}/package-test RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc OR NOT out MATCHES "K E L L E R B U C H")
  message(FATAL_ERROR "the installed kelter's shot --demo: status ${rc}, ${err}\n${out}")
endif()
file(GLOB apps ${prefix}/share/kelter/apps/cellar/*.prg)
if(NOT EXISTS ${prefix}/share/kelter/apps/cellar/kellerbuch.prg)
  message(FATAL_ERROR "the application's files were not installed: ${apps}")
endif()
execute_process(COMMAND ${prefix}/bin/kelter check ${apps} RESULT_VARIABLE rc
  OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc OR NOT out STREQUAL "")
  message(FATAL_ERROR "kelter check on the installed application: status ${rc}\n${out}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE}/examples/embed -B ${example}
  -G Ninja -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_FLAGS=${FLAGS}
  -DCMAKE_EXE_LINKER_FLAGS=${FLAGS} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc)
  message(FATAL_ERROR "configure failed:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${example} RESULT_VARIABLE rc
  OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc)
  message(FATAL_ERROR "build failed:\n${out}")
endif()
execute_process(COMMAND ${example}/embed OUTPUT_VARIABLE out RESULT_VARIABLE rc)
file(READ ${SOURCE}/examples/embed/embed.out expected)
if(rc OR NOT out STREQUAL expected)
  message(FATAL_ERROR "embed: status ${rc}, output:\n${out}")
endif()
execute_process(COMMAND ${example}/embed_shot OUTPUT_VARIABLE out RESULT_VARIABLE rc)
file(READ ${SOURCE}/examples/embed/embed_shot.out expected)
if(rc OR NOT out STREQUAL expected)
  message(FATAL_ERROR "embed_shot: status ${rc}, output: ${out}")
endif()
