# corvel_add_sources(<target>): adds every .cpp of the calling folder to <target>, less the native
# backends that the web build replaces (CORVEL_WEB_REPLACED, set by cmake/WebDependencies.cmake).
function(corvel_add_sources target)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(replaced ${CORVEL_WEB_REPLACED})
    list(REMOVE_ITEM srcs ${PROJECT_SOURCE_DIR}/${replaced})
  endforeach()
  target_sources(${target} PRIVATE ${srcs})
endfunction()

# corvel_folder_enabled(<dir> <out>): whether a folder takes part in this build (the server's
# folders are left out when CORVEL_SERVER is off, the browser's backends outside the web build).
function(corvel_folder_enabled dir out)
  get_filename_component(leaf ${dir} NAME)
  if((leaf STREQUAL "server" AND NOT CORVEL_SERVER) OR
     (dir STREQUAL "${PROJECT_SOURCE_DIR}/platform/web" AND NOT EMSCRIPTEN))
    set(${out} FALSE PARENT_SCOPE)
  else()
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

# corvel_add_subdirectories(): adds every child folder that has a CMakeLists.txt.
function(corvel_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    corvel_folder_enabled(${child} enabled)
    if(enabled AND IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# corvel_test(<name> [LIBS libs...] [LABELS labels...] [SOURCES extra...]): one GoogleTest
# executable from every .cpp of the calling folder, registered with CTest test by test.
# The label "unit" (the default) marks tests that need nothing but the process itself;
# "integration" marks tests that start servers or child processes.
# Test code is compiled without optimisation in every build type: optimising thousands of
# assertion macros costs most of a clean build and buys nothing (the code under test, in the
# libraries, keeps its build type's optimisation). Outside Debug it carries no debug info either,
# and test executables are linked without the libraries' debug info: each of them would hold its
# own copy, most of a release build's disk (debug a test in the dev preset).
function(corvel_test_compile_options target)
  target_compile_options(${target} PRIVATE "$<$<NOT:$<CONFIG:Debug>>:-O0;-g0>")
endfunction()

function(corvel_test name)
  cmake_parse_arguments(T "" "" "LIBS;LABELS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs} ${T_SOURCES})
  # Every test sees the same definitions (those of the platform layer and of cpp-httplib), so all
  # of them can share one precompiled header.
  target_link_libraries(${name} PRIVATE ${T_LIBS} corvel_platform dep::httplib
                        GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    CORVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    CORVEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  corvel_test_compile_options(${name})
  target_link_options(${name} PRIVATE $<$<NOT:$<CONFIG:Debug>>:LINKER:--strip-debug>)
  if(TARGET corvel_test_pch)
    target_precompile_headers(${name} REUSE_FROM corvel_test_pch)
  endif()
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} PROPERTIES LABELS "${T_LABELS}" DISCOVERY_TIMEOUT 60)
endfunction()

# The headers nearly every translation unit of a layer parses; precompiled once per library,
# they take most of the compile time off a clean build (CI builds twice).
set(CORVEL_COMMON_HEADERS <string> <string_view> <vector> <map> <memory> <functional> <optional>
    <nlohmann/json.hpp> <fmt/format.h>)
function(corvel_precompile target)
  target_precompile_headers(${target} PRIVATE ${CORVEL_COMMON_HEADERS} ${ARGN})
endfunction()
