# Project-wide build helpers.

# Flags for the project's own code (third-party headers are included as system headers).
add_library(kx_flags INTERFACE)
target_compile_options(kx_flags INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers -Wshadow)
# GCC's -Wconversion (value-changing conversions); clang's would add every sign change.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(kx_flags INTERFACE -Wconversion)
endif()
if(KX_WERROR)
  target_compile_options(kx_flags INTERFACE -Werror)
endif()
if(KX_SANITIZE)
  target_compile_options(kx_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
  target_link_options(kx_flags INTERFACE -fsanitize=address,undefined)
endif()
if(KX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KX_FUZZ needs clang (libFuzzer): -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  # Coverage feedback must reach every library a reader calls into. The function-type check
  # is left out: clang 14 cannot emit its prologue data for coroutines split under coverage
  # ("Cannot represent a difference across sections").
  target_compile_options(kx_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                                             -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(kx_flags INTERFACE -fsanitize=address,undefined)
  add_custom_target(kx_fuzz_targets)
endif()
if(KX_DEVELOPER_TOOLS)
  target_compile_definitions(kx_flags INTERFACE KX_DEVELOPER_TOOLS=1)
else()
  target_compile_definitions(kx_flags INTERFACE KX_DEVELOPER_TOOLS=0)
endif()
target_include_directories(kx_flags INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_definitions(kx_flags INTERFACE KX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                              KX_DATA_DIR="${PROJECT_SOURCE_DIR}/data")

# kx_add_tree(<root> <depth>): add_subdirectory for every folder below <root>, at most
# <depth> levels down, that has a CMakeLists.txt.
function(kx_add_tree root depth)
  set(pattern "${root}/*/CMakeLists.txt")
  set(globs ${pattern})
  foreach(i RANGE 2 ${depth})
    string(REPLACE "/CMakeLists.txt" "/*/CMakeLists.txt" pattern "${pattern}")
    list(APPEND globs ${pattern})
  endforeach()
  file(GLOB lists RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${globs})
  list(SORT lists)
  foreach(l ${lists})
    get_filename_component(dir ${l} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()

# kx_module(<target> [DEPS <targets>...]): a static library of every .cpp in this folder's
# src/ (public headers sit in the folder itself, included as "engine/core/x.h").
function(kx_module target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  add_library(${target} STATIC ${sources})
  target_link_libraries(${target} PUBLIC kx_flags ${ARG_DEPS})
endfunction()

# kx_test(<target> [DEPS <targets>...]): a GoogleTest program of every .cpp in this folder.
function(kx_test target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE kx_flags ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                       PROPERTIES ENVIRONMENT "KX_TEST=1")
endfunction()

# kx_bench(<target> [DEPS <targets>...]): a Google Benchmark program of every .cpp here.
function(kx_bench target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE kx_flags ${ARG_DEPS} benchmark::benchmark)
endfunction()

# kx_fuzz(<target> SOURCES <files>... [DEPS <targets>...] CORPUS <folder>): a libFuzzer program,
# built only with KX_FUZZ. `CORPUS` is its seed folder in the tree; the build writes
# fuzz-targets/<target> (program path, then corpus path) for .ci/run and scripts/fuzz.
function(kx_fuzz target)
  if(NOT KX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE kx_flags ${ARG_DEPS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  add_dependencies(kx_fuzz_targets ${target})
  get_filename_component(corpus ${ARG_CORPUS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-targets/${target} CONTENT "$<TARGET_FILE:${target}>\n${corpus}\n")
endfunction()
