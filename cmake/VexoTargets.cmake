# Small helpers so that each library folder, test folder and benchmark is declared in a
# line or two and new source files are picked up without editing shared build files.

function(vexo_optional_subdirectory dir)
  if(EXISTS "${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt")
    add_subdirectory(${dir})
  endif()
endfunction()

# vexo_include_root(TARGET target DIR dir [HEADERS files...])
# Gives a target an include root of its own in the build tree, which holds its folder alone
# (a link to the sources, or links to the listed headers only), so that headers read as
# "data/dataset.h" and a target reaches only its own headers and those of the libraries it
# links: an include that crosses the layers fails to compile. The folder keeps its name below
# src/ or below the project.
function(vexo_include_root)
  cmake_parse_arguments(ARG "" "TARGET;DIR" "HEADERS" ${ARGN})
  file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/src" "${ARG_DIR}")
  if(rel MATCHES "^\\.\\.")
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${ARG_DIR}")
  endif()
  set(root "${CMAKE_BINARY_DIR}/include/${ARG_TARGET}")
  # Links only: removing the root never touches the sources behind them.
  file(REMOVE_RECURSE "${root}")
  if(DEFINED ARG_HEADERS)
    foreach(h ${ARG_HEADERS})
      file(RELATIVE_PATH hrel "${ARG_DIR}" "${h}")
      get_filename_component(parent "${root}/${rel}/${hrel}" DIRECTORY)
      file(MAKE_DIRECTORY "${parent}")
      file(CREATE_LINK "${h}" "${root}/${rel}/${hrel}" SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent "${root}/${rel}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${ARG_DIR}" "${root}/${rel}" SYMBOLIC)
  endif()
  target_include_directories(${ARG_TARGET} PUBLIC "${root}")
endfunction()

# vexo_pick_stems(out [SUFFIX suffix] [ONLY stems...] [EXCEPT stems...] FILES files...)
# Keeps the files whose name, without extension and SUFFIX, is one of ONLY, or none of EXCEPT.
function(vexo_pick_stems out)
  cmake_parse_arguments(ARG "" "SUFFIX" "ONLY;EXCEPT;FILES" ${ARGN})
  set(kept)
  foreach(f ${ARG_FILES})
    get_filename_component(stem "${f}" NAME_WE)
    if(ARG_SUFFIX)
      string(REGEX REPLACE "${ARG_SUFFIX}$" "" stem "${stem}")
    endif()
    if(ARG_ONLY)
      list(FIND ARG_ONLY ${stem} at)
      if(NOT at EQUAL -1)
        list(APPEND kept ${f})
      endif()
    else()
      list(FIND ARG_EXCEPT ${stem} at)
      if(at EQUAL -1)
        list(APPEND kept ${f})
      endif()
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# Nearly every file of a library parses the same heavy headers (the standard library, ImGui,
# fmt, the application's state): precompiled once per library, they cost most of a file's
# compile time only once.
option(VEXO_LIBRARY_PCH "Precompile each library's common headers" OFF)
set(VEXO_LIBRARY_PCH_HEADERS <algorithm> <cmath> <cstdint> <functional> <memory> <optional>
  <span> <string> <string_view> <unordered_map> <variant> <vector> <fmt/format.h>)
# Libraries of fewer files gain nothing from it; compiled in batches, those of fewer than four
# batches.
set(VEXO_LIBRARY_PCH_MIN_FILES 6)
set(VEXO_LIBRARY_PCH_MIN_BATCHES 4)

# vexo_library(NAME name [DIR dir] [ONLY stems... | EXCEPT stems...] [PUBLIC libs...]
#              [PRIVATE libs...] [PCH headers...])
# Compiles every .cpp below the folder (default: the current one) and exports the folder as its
# include root. ONLY takes the files of the listed stems alone, EXCEPT all but those, so that
# one folder can hold two layers; each then exports its own headers only. PCH adds headers of
# the library's own to its precompiled ones (a file with options of its own skips them).
function(vexo_library)
  cmake_parse_arguments(ARG "" "NAME;DIR" "ONLY;EXCEPT;PUBLIC;PRIVATE;PCH" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.c")
  set(headers)
  if(ARG_ONLY OR ARG_EXCEPT)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${ARG_DIR}/*.h")
    vexo_pick_stems(srcs ONLY ${ARG_ONLY} EXCEPT ${ARG_EXCEPT} FILES ${srcs})
    vexo_pick_stems(headers ONLY ${ARG_ONLY} EXCEPT ${ARG_EXCEPT} FILES ${headers})
  endif()
  if(NOT srcs)
    # A library folder that has no sources yet declares nothing.
    return()
  endif()
  add_library(${ARG_NAME} STATIC ${srcs})
  if(ARG_ONLY OR ARG_EXCEPT)
    vexo_include_root(TARGET ${ARG_NAME} DIR ${ARG_DIR} HEADERS ${headers})
  else()
    vexo_include_root(TARGET ${ARG_NAME} DIR ${ARG_DIR})
  endif()
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  target_compile_definitions(${ARG_NAME} PRIVATE VEXO_BUILD_NUMBER=${VEXO_BUILD_NUMBER})
  vexo_unity(${ARG_NAME} ${VEXO_UNITY_LIBRARY_BATCH})
  list(LENGTH srcs file_count)
  set(pch_min_files ${VEXO_LIBRARY_PCH_MIN_FILES})
  if(VEXO_UNITY)
    math(EXPR pch_min_files "${VEXO_LIBRARY_PCH_MIN_BATCHES} * ${VEXO_UNITY_LIBRARY_BATCH}")
  endif()
  if(VEXO_LIBRARY_PCH AND file_count GREATER_EQUAL pch_min_files)
    target_precompile_headers(${ARG_NAME} PRIVATE ${VEXO_LIBRARY_PCH_HEADERS} ${ARG_PCH})
  endif()
endfunction()

# Every file of a library or a test executable parses the same heavy headers (the standard
# library, ImGui, fmt, the application's state, the test framework) and emits again the same
# inline code, so CI compiles the files of each target several to a unit: that work is done
# once per batch. Two files of a batch then share one scope, and their file-local helpers must
# differ in name (a shared helper belongs in a header); configuring with VEXO_UNITY=ON and
# building is the check. Off by default so that editing one file recompiles that file alone.
option(VEXO_UNITY "Compile the files of each library and test executable in batches" OFF)
set(VEXO_UNITY_BATCH 8 CACHE STRING "Test files per compiled batch when VEXO_UNITY is on")
# Library files hold less code each than test files: larger batches.
set(VEXO_UNITY_LIBRARY_BATCH 16 CACHE STRING "Library files per compiled batch when VEXO_UNITY is on")

# vexo_unity(target batch): compiles the target's .cpp files in batches when VEXO_UNITY is on;
# a file marked SKIP_UNITY_BUILD_INCLUSION compiles alone. Each batch includes its files by paths
# relative to itself, where CMake's own unity build names them by absolute paths: the batches,
# and the file names they leave in the objects, are then the same in every clone, and the
# compiler cache serves one clone's objects to another.
function(vexo_unity target batch)
  if(NOT VEXO_UNITY)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}.batches")
  set(batched)
  foreach(src ${srcs})
    get_source_file_property(alone ${src} SKIP_UNITY_BUILD_INCLUSION)
    if(src MATCHES "\\.cpp$" AND NOT alone)
      get_filename_component(path ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      list(APPEND batched ${path})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  # File i goes to batch i / batch.
  set(batch_files)
  set(i 0)
  foreach(path ${batched})
    math(EXPR index "${i} / ${batch}")
    file(RELATIVE_PATH rel ${dir} ${path})
    string(APPEND content_${index} "#include \"${rel}\"\n")
    list(APPEND batch_files "${dir}/batch_${index}.cpp")
    math(EXPR i "${i} + 1")
  endforeach()
  list(REMOVE_DUPLICATES batch_files)
  foreach(index RANGE 0 ${index})
    file(CONFIGURE OUTPUT "${dir}/batch_${index}.cpp" CONTENT "${content_${index}}")
  endforeach()
  # The files stay in the target, for the tools that read it, but compile through the batches.
  set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batch_files})
endfunction()

# Options for the test and benchmark files alone, after the build type's (the last -O wins).
# The sanitizer passes compile the tests at -O0: their code is mostly assertions that run once,
# while the libraries under test keep the build type's optimisation. There the benchmarks are
# only built, to keep them compiling; their figures come from an optimised build.
set(VEXO_TEST_COMPILE_OPTIONS "" CACHE STRING "Extra compile options of the test and benchmark executables")

# vexo_test_options(target): the options above.
function(vexo_test_options target)
  if(VEXO_TEST_COMPILE_OPTIONS)
    separate_arguments(test_options UNIX_COMMAND "${VEXO_TEST_COMPILE_OPTIONS}")
    target_compile_options(${target} PRIVATE ${test_options})
  endif()
endfunction()

# 0: one ctest test per case; N: each executable runs as N ctest tests, GoogleTest shards.
set(VEXO_TEST_SHARDS 0 CACHE STRING "ctest tests per test executable (0: one per case)")

# The folders the tests read from, as the macros VEXO_REALDATA_DIR, VEXO_FIXTURES_DIR,
# VEXO_SOURCE_DIR and VEXO_BINARY_DIR. The tests run in the build folder; with
# VEXO_RELATIVE_TEST_PATHS the macros are relative to it, so that the test files compile to
# the same objects in every clone and the compiler cache serves them across clones (an
# executable started by hand must then start in the build folder).
option(VEXO_RELATIVE_TEST_PATHS "Name the tests' folders relative to the build folder" OFF)
set(vexo_test_REALDATA_path ${VEXO_REALDATA_DIR})
set(vexo_test_FIXTURES_path ${VEXO_FIXTURES_DIR})
set(vexo_test_SOURCE_path ${CMAKE_SOURCE_DIR})
set(vexo_test_BINARY_path ${CMAKE_BINARY_DIR})
if(VEXO_RELATIVE_TEST_PATHS)
  foreach(d REALDATA FIXTURES SOURCE BINARY)
    get_filename_component(absolute ${vexo_test_${d}_path} ABSOLUTE)
    file(RELATIVE_PATH vexo_test_${d}_path ${CMAKE_BINARY_DIR} ${absolute})
    if(vexo_test_${d}_path STREQUAL "")
      set(vexo_test_${d}_path .)
    endif()
  endforeach()
endif()

# vexo_tests(NAME name DIR dirs... [ONLY stems... | EXCEPT stems...] LIBS libs... [PCH headers...])
# One GoogleTest executable per test folder (or several: two layers' tests in one); every
# *_test.cpp below them is a part of it, or
# only the <stem>_test.cpp files of ONLY, or all but those of EXCEPT (a folder whose sources
# hold two layers tests each with its own executable).
function(vexo_tests)
  cmake_parse_arguments(ARG "" "NAME" "DIR;ONLY;EXCEPT;LIBS;PCH" ${ARGN})
  if(NOT VEXO_UNIT_TESTS)
    return()
  endif()
  list(TRANSFORM ARG_DIR APPEND "/*_test.cpp" OUTPUT_VARIABLE test_globs)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${test_globs})
  if(ARG_ONLY OR ARG_EXCEPT)
    vexo_pick_stems(srcs SUFFIX _test ONLY ${ARG_ONLY} EXCEPT ${ARG_EXCEPT} FILES ${srcs})
  endif()
  if(NOT srcs)
    return()
  endif()
  list(TRANSFORM ARG_DIR APPEND "/*_support.cpp" OUTPUT_VARIABLE support_globs)
  file(GLOB_RECURSE support CONFIGURE_DEPENDS ${support_globs})
  add_executable(${ARG_NAME} ${srcs} ${support})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # Every test file parses the test framework, and an executable's tests often share one heavy
  # header (PCH): compiled once per executable, they cost a quarter less to build. Compiled in
  # batches, an executable has too few units for the precompiled header to pay for itself.
  if(NOT VEXO_UNITY)
    target_precompile_headers(${ARG_NAME} PRIVATE <gtest/gtest.h> <gmock/gmock.h> ${ARG_PCH})
  endif()
  vexo_test_options(${ARG_NAME})
  vexo_unity(${ARG_NAME} ${VEXO_UNITY_BATCH})
  target_compile_definitions(${ARG_NAME} PRIVATE
    VEXO_REALDATA_DIR="${vexo_test_REALDATA_path}"
    VEXO_FIXTURES_DIR="${vexo_test_FIXTURES_path}"
    VEXO_SOURCE_DIR="${vexo_test_SOURCE_path}"
    VEXO_BINARY_DIR="${vexo_test_BINARY_path}")
  if(TARGET vexo_fixtures)
    add_dependencies(${ARG_NAME} vexo_fixtures)
  endif()
  # Labelled by executable, so that a pass can run the cases of some executables only.
  if(VEXO_TEST_SHARDS GREATER 0)
    # A few processes per executable, each running its share of the cases: under the
    # sanitizers starting a process (and baking its fonts) cost more than most cases.
    math(EXPR last_shard "${VEXO_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last_shard})
      add_test(NAME ${ARG_NAME}.shard${shard} COMMAND ${ARG_NAME}
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
      set_tests_properties(${ARG_NAME}.shard${shard} PROPERTIES TIMEOUT 1800 LABELS ${ARG_NAME}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${VEXO_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  else()
    gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR} PROPERTIES TIMEOUT 300 LABELS ${ARG_NAME})
  endif()
endfunction()

# vexo_benchmark(NAME name SOURCES files... LIBS libs...)
function(vexo_benchmark)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_include_directories(${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
  vexo_test_options(${ARG_NAME})
endfunction()

# vexo_fuzzer(NAME name SOURCES files... LIBS libs...): a libFuzzer target and its seed corpus
# folder fuzz/corpus/<name>.
function(vexo_fuzzer)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS})
  target_link_options(${ARG_NAME} PRIVATE -fsanitize=fuzzer)
endfunction()
