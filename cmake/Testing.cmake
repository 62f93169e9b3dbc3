# GoogleTest: the Debian package natively; built from /usr/src/googletest for Windows.
if(VELM_WINDOWS)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(VELM_GTEST_LIBS gtest gmock)
else()
  find_package(GTest REQUIRED)
  set(VELM_GTEST_LIBS GTest::gtest GTest::gmock)
endif()

# velm_add_test(NAME SOURCES ... LIBS ...): one test program, registered with CTest as one
# test (every Wine start costs a second or two). GoogleTest's main comes from gtest_main
# unless the sources give their own; the shared test helpers (testsupport/) are linked.
function(velm_add_test name)
  cmake_parse_arguments(T "OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} velm_testsupport ${VELM_GTEST_LIBS} velm_warnings)
  if(NOT T_OWN_MAIN)
    if(VELM_WINDOWS)
      target_link_libraries(${name} PRIVATE gtest_main)
    else()
      target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    ENVIRONMENT "VELM_SOURCE_DIR=${CMAKE_SOURCE_DIR};VELM_BIN_DIR=${CMAKE_BINARY_DIR}/bin;VELMORAN_WINDIR=${CMAKE_BINARY_DIR}/windir")
endfunction()
