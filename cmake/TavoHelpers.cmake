# Helpers that let each subsystem folder grow by adding files, without editing shared build files.

# tavo_library(NAME DIR [DEPS ...]): one static library from every .cpp below DIR.
function(tavo_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC "${dir}")
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${dir}")
  endif()
  if(ARG_DEPS)
    if(_srcs)
      target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    else()
      target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
  endif()
endfunction()

# tavo_test_dir(NAME DIR LABEL DEPS ... [ENV VAR=VALUE ...]): one GoogleTest executable from every .cpp
# in DIR, its tests registered with CTest under LABEL (and run with the ENV variables). Tests find the shared material and the flat
# schema folder through the TAVO_SHARED_DIR / TAVO_SCHEMAS_DIR / TAVO_SOURCE_DIR definitions.
function(tavo_test_dir name dir label)
  cmake_parse_arguments(ARG "" "" "DEPS;ENV" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs} "${CMAKE_SOURCE_DIR}/tests/support/LocaleDoUsuario.cpp")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  # What several test folders share (test PKI, simulator launcher, files, temporary folders): tests/support.
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests/support")
  target_compile_definitions(${name} PRIVATE
    TAVO_SHARED_DIR="${TAVO_SHARED_DIR}"
    TAVO_SCHEMAS_DIR="${TAVO_SCHEMAS_DIR}"
    TAVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TAVO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} PROPERTIES LABELS ${label} ENVIRONMENT "${ARG_ENV}" DISCOVERY_TIMEOUT 60)
endfunction()
