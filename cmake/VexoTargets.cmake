# Small helpers so that each library folder, test folder and benchmark is declared in a
# line or two and new source files are picked up without editing shared build files.

function(vexo_optional_subdirectory dir)
  if(EXISTS "${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt")
    add_subdirectory(${dir})
  endif()
endfunction()

# vexo_library(NAME name [DIRS dir...] [PUBLIC libs...] [PRIVATE libs...])
# Compiles every .cpp below the listed folders (default: the current one).
# Include paths are rooted at the project so headers read as "data/dataset.h".
function(vexo_library)
  cmake_parse_arguments(ARG "" "NAME" "DIRS;PUBLIC;PRIVATE" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(srcs)
  foreach(d ${ARG_DIRS})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS "${d}/*.cpp" "${d}/*.c")
    list(APPEND srcs ${s})
  endforeach()
  if(NOT srcs)
    # A library folder that has no sources yet declares nothing.
    return()
  endif()
  add_library(${ARG_NAME} STATIC ${srcs})
  target_include_directories(${ARG_NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  target_compile_definitions(${ARG_NAME} PRIVATE VEXO_BUILD_NUMBER=${VEXO_BUILD_NUMBER})
endfunction()

# vexo_tests(NAME name DIR dir LIBS libs...)
# One GoogleTest executable per test folder; every *_test.cpp below it is a part of it.
function(vexo_tests)
  cmake_parse_arguments(ARG "" "NAME;DIR" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${ARG_DIR}/*_test.cpp")
  if(NOT srcs)
    return()
  endif()
  file(GLOB_RECURSE support CONFIGURE_DEPENDS "${ARG_DIR}/*_support.cpp")
  add_executable(${ARG_NAME} ${srcs} ${support})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${ARG_NAME} PRIVATE
    VEXO_REALDATA_DIR="${VEXO_REALDATA_DIR}"
    VEXO_FIXTURES_DIR="${VEXO_FIXTURES_DIR}"
    VEXO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VEXO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  if(TARGET vexo_fixtures)
    add_dependencies(${ARG_NAME} vexo_fixtures)
  endif()
  gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

# vexo_benchmark(NAME name SOURCES files... LIBS libs...)
function(vexo_benchmark)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_include_directories(${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
endfunction()

# vexo_fuzzer(NAME name SOURCES files... LIBS libs...): a libFuzzer target and its seed corpus
# folder fuzz/corpus/<name>.
function(vexo_fuzzer)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS})
  target_link_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer)
endfunction()
