# Small helpers so each folder's CMakeLists.txt stays a few lines long.

# A designated initialiser that names only some members leaves the rest at
# their defaults on purpose (the backend action rows), so GCC's note on
# missing initialisers is off.
set(MTD_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter -Wno-missing-field-initializers)
# Only our targets take MTD_WARNINGS; the packages' headers come in as
# system headers, whose warnings the compilers do not report.
if(MTD_WERROR)
  list(APPEND MTD_WARNINGS -Werror)
endif()
# Two GCC diagnostics that name no fault of ours are off, so that a build
# prints no warning where there is nothing to mend:
# - with the sanitizers' instrumentation, -Wmaybe-uninitialized reports
#   values the code does initialise (std::regex, optionals copied at -O1);
#   the Release tree keeps it;
# - GCC 12 at -O3 reports overlapping copies inside std::string's own
#   assignments once they are inlined deep enough (-Wrestrict; its
#   diagnostic names no line of ours).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  if(MTD_SANITIZE)
    list(APPEND MTD_WARNINGS -Wno-maybe-uninitialized)
  elseif(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(APPEND MTD_WARNINGS -Wno-restrict)
  endif()
endif()

if(MTD_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz tree instruments every library for coverage; only the fuzz
# executables link the fuzzer's own main.
if(MTD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "MTD_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Each function and object in a section of its own, so that the programs
# linked with --gc-sections (the match server, mtd_sim) drop every one they
# never reference, and the hot-text order (cmake/hot_text.ld) can move
# single functions.
if(NOT MTD_SANITIZE AND NOT MTD_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-ffunction-sections -fdata-sections)
endif()

# mtd_library(<name> [NO_UNITY] SOURCES ... [DEPS ...])
# A static library (a shared object with MTD_SHARED, as the sanitizer tree
# builds them, so its many test programs do not each carry every library);
# headers are included from the project root
# ("platform/engine/runtime.h"). With MTD_UNITY its sources compile eight to
# a unit, so the headers they share are read and their inline code built
# once a unit rather than once a file; a library whose files bring the same
# helper namespaces into scope under the same names says NO_UNITY.
function(mtd_library name)
  cmake_parse_arguments(A "NO_UNITY" "" "SOURCES;DEPS" ${ARGN})
  if(MTD_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${MTD_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  if(MTD_UNITY AND NOT A_NO_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # GCC warns of a class holding a type private to a file when that file
    # is included, as a header shared by several files would be; a unit
    # includes its sources, so the warning would name their own private types.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# mtd_test(<name> [SHARDS n] [PROCESSORS p] [COST c] SOURCES ... [DEPS ...])
# One GoogleTest executable, registered with CTest as one test, or with
# SHARDS as n tests <name>_0 .. <name>_<n-1> that each run every n-th case
# (GoogleTest's own sharding), so a binary of long cases runs on several
# cores under `ctest --parallel`. Its cases must not share fixed files or
# ports across processes. PROCESSORS tells CTest how many cores each of
# them keeps busy (a test that runs a server and clients as processes), so
# `ctest --parallel` does not start more than the machine can run. COST
# (about its seconds) makes a fresh tree start the long tests first, before
# CTest has timings of its own.
function(mtd_test name)
  cmake_parse_arguments(A "" "SHARDS;PROCESSORS;COST" "SOURCES;DEPS" ${ARGN})
  if(NOT A_PROCESSORS)
    set(A_PROCESSORS 1)
  endif()
  if(NOT A_COST)
    set(A_COST 0)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${MTD_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main)
  if(NOT A_SHARDS OR A_SHARDS LESS 2)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 PROCESSORS ${A_PROCESSORS} COST ${A_COST}
      ENVIRONMENT "MTD_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    return()
  endif()
  math(EXPR last "${A_SHARDS} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${name}_${i} COMMAND ${name})
    set_tests_properties(${name}_${i} PROPERTIES TIMEOUT 600 PROCESSORS ${A_PROCESSORS} COST ${A_COST}
      ENVIRONMENT "MTD_SOURCE_DIR=${PROJECT_SOURCE_DIR};GTEST_TOTAL_SHARDS=${A_SHARDS};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()

# mtd_bench(<name> SOURCES ... [DEPS ...])
function(mtd_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# mtd_fuzz(<name> SOURCES ... [DEPS ...])
# One libFuzzer executable (with address and undefined sanitizers); its seed
# corpus is fuzz/corpus/<name>/, and scripts/fuzz runs every one registered.
function(mtd_fuzz name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${MTD_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY MTD_FUZZ_TARGETS ${name})
endfunction()

# mtd_hot_text(<target>)
# For the programs that run many to a machine (the match server, and mtd_sim
# linked as it is): the code a match runs is linked first and together
# (cmake/hot_text.ld, an INSERT script the GNU linker adds to its own), so it
# fills a third of the text's pages instead of touching nearly all of them;
# the linker's map is written beside the program (<program>.map), from which
# scripts/hot-text makes the order anew. Not under the sanitizers or
# without function sections, where the names it lists do not exist.
function(mtd_hot_text target)
  if(MTD_SANITIZE OR MTD_FUZZ OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(order ${PROJECT_SOURCE_DIR}/cmake/hot_text.ld)
  target_link_options(${target} PRIVATE "LINKER:-Map,$<TARGET_FILE:${target}>.map")
  if(EXISTS ${order})
    target_link_options(${target} PRIVATE "LINKER:-T,${order}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${order})
  endif()
endfunction()
