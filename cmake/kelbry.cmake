# Build helpers shared by every folder.

# Warnings are errors in the project's own build script and CI; a plain cmake build of a user or
# packager only reports them, so a newer compiler's new warnings do not stop it.
option(KELBRY_WERROR "Treat compiler warnings as errors" OFF)
set(KELBRY_WARNINGS -Wall -Wextra)
if(KELBRY_WERROR)
  list(APPEND KELBRY_WARNINGS -Werror)
endif()
# GCC 12 at -O3 warns about std::string code of its own library inlined into ours: overlapping
# copies that cannot happen (GCC bug 105329) and short strings assigned from a
# literal taken as read before they are set. Only that compiler in that build type; every other
# build keeps both warnings.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND KELBRY_WARNINGS $<$<CONFIG:Release>:-Wno-restrict>
       $<$<CONFIG:Release>:-Wno-maybe-uninitialized>)
endif()

# Adds every immediate (and nested) folder of DIR that has a CMakeLists.txt.
function(kelbry_add_subdirs dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
    return()
  endif()
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child})
      kelbry_add_subdirs(${child})
    endif()
  endforeach()
endfunction()

# kelbry_library(name [DEPS lib...]): static library of every .cpp in the folder.
function(kelbry_library name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KELBRY_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# kelbry_program(name [DEPS lib...]): executable of every .cpp in the folder.
function(kelbry_program name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KELBRY_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
endfunction()

# kelbry_test(name [DEPS lib...]): one GoogleTest executable of every .cpp in the folder.
# Tests find built programs and tools through KELBRY_BIN and the source tree through KELBRY_SRC.
function(kelbry_test name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KELBRY_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    KELBRY_BIN="${PROJECT_BINARY_DIR}/bin" KELBRY_SRC="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "KELBRY_BIN=${PROJECT_BINARY_DIR}/bin;KELBRY_SRC=${PROJECT_SOURCE_DIR}")
endfunction()
