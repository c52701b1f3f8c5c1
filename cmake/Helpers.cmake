# corvel_add_sources(<target>): adds every .cpp of the calling folder to <target>.
function(corvel_add_sources target)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  target_sources(${target} PRIVATE ${srcs})
endfunction()

# corvel_add_subdirectories(): adds every child folder that has a CMakeLists.txt.
function(corvel_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# corvel_test(<name> [LIBS libs...] [LABELS labels...] [SOURCES extra...]): one GoogleTest
# executable from every .cpp of the calling folder, registered with CTest test by test.
# The label "unit" (the default) marks tests that need nothing but the process itself;
# "integration" marks tests that start servers or child processes.
function(corvel_test name)
  cmake_parse_arguments(T "" "" "LIBS;LABELS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    CORVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    CORVEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} PROPERTIES LABELS "${T_LABELS}" DISCOVERY_TIMEOUT 60)
endfunction()
