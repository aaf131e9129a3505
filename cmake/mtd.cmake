# Small helpers so each folder's CMakeLists.txt stays a few lines long.

set(MTD_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)

if(MTD_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# mtd_library(<name> SOURCES ... [DEPS ...])
# A static library; headers are included from the project root
# ("platform/engine/runtime.h").
function(mtd_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${MTD_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# mtd_test(<name> SOURCES ... [DEPS ...])
# One GoogleTest executable, registered with CTest as one test.
function(mtd_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${MTD_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600
    ENVIRONMENT "MTD_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# mtd_bench(<name> SOURCES ... [DEPS ...])
function(mtd_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
