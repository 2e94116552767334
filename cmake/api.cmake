# The public interface: kelter::kelter (sessions, values, call scripts; no
# PNG, no zlib) and kelter::frontend (pictures and the console), their
# installation with only include/kelter/*.hpp as headers, and the package
# configuration for find_package(kelter).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

configure_file(${PROJECT_SOURCE_DIR}/cmake/version.hpp.in
               ${PROJECT_BINARY_DIR}/include/kelter/version.hpp @ONLY)

# The layers the interface stands on, and the archives installed with it.
set(KELTER_API_BASE kelter_script)
set(KELTER_API_ARCHIVES kelter_platform kelter_host kelter_library kelter_language
  kelter_script)
set(KELTER_FRONTEND_BASE kelter_frontend)
set(KELTER_FRONTEND_ARCHIVES kelter_frontend)
set(KELTER_LAYERED ON)
set(KELTER_CORE_NEEDS_PNG FALSE)

add_library(kelter_api STATIC
  src/api/session.cpp src/api/screen.cpp src/api/events.cpp
  src/api/machine_config.cpp src/api/value.cpp)
target_include_directories(kelter_api PUBLIC
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_compile_features(kelter_api PUBLIC cxx_std_20)
# The implementation sees its own folder and the layers below it, as a layer does.
kelter_include_tree(kelter_api FOLDERS src/api BELOW ${KELTER_API_BASE})
target_include_directories(kelter_api PRIVATE $<BUILD_INTERFACE:${KELTER_TREE_kelter_api}>)
add_dependencies(kelter_api kelter_layer_check)
target_link_libraries(kelter_api PRIVATE ${KELTER_API_BASE})
set_target_properties(kelter_api PROPERTIES EXPORT_NAME kelter OUTPUT_NAME kelter_api)
add_library(kelter::kelter ALIAS kelter_api)

add_library(kelter_frontend_api STATIC src/api/frontend.cpp)
kelter_include_tree(kelter_frontend_api FOLDERS src/api BELOW ${KELTER_FRONTEND_BASE})
target_include_directories(kelter_frontend_api PRIVATE
  $<BUILD_INTERFACE:${KELTER_TREE_kelter_frontend_api}>)
target_link_libraries(kelter_frontend_api PUBLIC kelter_api PRIVATE ${KELTER_FRONTEND_BASE})
set_target_properties(kelter_frontend_api PROPERTIES EXPORT_NAME frontend
                      OUTPUT_NAME kelter_frontend_api)
add_library(kelter::frontend ALIAS kelter_frontend_api)

file(GLOB KELTER_PUBLIC_HEADERS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/kelter/*.hpp)
install(FILES ${KELTER_PUBLIC_HEADERS} ${PROJECT_BINARY_DIR}/include/kelter/version.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelter)
install(TARGETS kelter_api ${KELTER_API_ARCHIVES} EXPORT kelterTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS kelter_frontend_api ${KELTER_FRONTEND_ARCHIVES} EXPORT kelterFrontendTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT kelterTargets NAMESPACE kelter::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kelter)
install(EXPORT kelterFrontendTargets NAMESPACE kelter::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kelter)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kelterConfig.cmake.in
  ${PROJECT_BINARY_DIR}/kelterConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kelter)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/kelterConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/kelterConfig.cmake
              ${PROJECT_BINARY_DIR}/kelterConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kelter)

if(KELTER_TESTS)
  file(GLOB KELTER_API_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/api/*.cpp)
  add_executable(kelter_api_tests ${KELTER_API_TEST_SOURCES})
  # The tests use the installed interface only: no internal header is on their path.
  target_link_libraries(kelter_api_tests PRIVATE kelter::frontend GTest::gtest GTest::gtest_main)
  target_compile_definitions(kelter_api_tests PRIVATE
    KELTER_TEST_FONT="${KELTER_DEFAULT_FONT}")
  gtest_discover_tests(kelter_api_tests DISCOVERY_TIMEOUT 60)

  # The program of docs/embedding.md, built here and run against its output.
  add_executable(kelter_embed_example ${PROJECT_SOURCE_DIR}/examples/embed/embed.cpp)
  set_target_properties(kelter_embed_example PROPERTIES OUTPUT_NAME embed)
  target_link_libraries(kelter_embed_example PRIVATE kelter::kelter)
  add_test(NAME api.embed_example
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:kelter_embed_example>
            -DEXPECTED=${PROJECT_SOURCE_DIR}/examples/embed/embed.out
            -DSOURCE=${PROJECT_SOURCE_DIR}/examples/embed/embed.cpp
            -DDOC=${PROJECT_SOURCE_DIR}/docs/embedding.md
            -P ${PROJECT_SOURCE_DIR}/tests/package/run_compare.cmake)

  # The installed package, found and used by outside programs.
  set(KELTER_EXAMPLE_FLAGS "")
  if(KELTER_SANITIZE)
    set(KELTER_EXAMPLE_FLAGS "-fsanitize=address,undefined")
  endif()
  add_test(NAME package.find_package
    COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DSOURCE=${PROJECT_SOURCE_DIR}
            -DFLAGS=${KELTER_EXAMPLE_FLAGS} -DLAYERED=${KELTER_LAYERED}
            -P ${PROJECT_SOURCE_DIR}/tests/package/find_package.cmake)
  set_tests_properties(package.find_package PROPERTIES TIMEOUT 300)
endif()
