# Helpers that keep each folder's CMakeLists.txt down to its sources and dependencies.

# The folder holding the files the program reads from its resources folder.
set(CORVEL_RESOURCES_SOURCE_DIR ${CMAKE_SOURCE_DIR}/resources)

# The strict configuration of all production code: no silent conversions between bytes and
# text, no narrowing in connect, nothing Qt deprecated before 6.4, and warnings as the
# libraries keep them. Libraries, the executable and the stand-in link it.
add_library(corvel_common_cfg INTERFACE)
target_compile_definitions(corvel_common_cfg INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_DISABLE_DEPRECATED_BEFORE=0x060400)
target_compile_options(corvel_common_cfg INTERFACE
  -Wall -Wextra -Wno-unused-parameter -Wnon-virtual-dtor -Woverloaded-virtual
  # Locals hiding locals: GCC's form; clang's -Wshadow also counts parameters named after
  # members, which this code does on purpose.
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)

# Tests, their helpers and the benchmarks warn too, without the production code's strictness.
add_library(corvel_test_cfg INTERFACE)
target_compile_options(corvel_test_cfg INTERFACE -Wall -Wextra -Wno-unused-parameter)

# corvel_add_library(<name> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# Makes the static library corvel_<name>; its headers are included as "<folder>/<file>.h".
function(corvel_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(corvel_${name} STATIC ${ARG_SOURCES})
  target_include_directories(corvel_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(corvel_${name} PUBLIC ${ARG_PUBLIC_DEPS}
                        PRIVATE corvel_common_cfg ${ARG_PRIVATE_DEPS})
endfunction()

# corvel_add_test(<name> SOURCES ... DEPS ... [ENVIRONMENT ...] [RESOURCE_LOCK ...] [TIMEOUT s]
#                 [RUNS ...])
# A QtTest executable run headless by CTest. Tests that share something beyond their own
# temporary folders and daemon name (tests/support/testmain.h) take a RESOURCE_LOCK of
# the same name, so that parallel runs do not meet there. Each of RUNS ("function:row") is a
# CTest test of its own, "<name>:<run>", that runs only that: a test that needs the process as
# it starts (a configuration not read yet) gets a process of its own.
function(corvel_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;ENVIRONMENT;RESOURCE_LOCK;RUNS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} Qt6::Test corvel_test_cfg)
  add_test(NAME ${name} COMMAND ${name})
  set(tests ${name})
  foreach(run IN LISTS ARG_RUNS)
    add_test(NAME "${name}:${run}" COMMAND ${name} "${run}")
    list(APPEND tests "${name}:${run}")
  endforeach()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${tests} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu;CORVEL_RESOURCES_DIR=${CORVEL_RESOURCES_SOURCE_DIR};${ARG_ENVIRONMENT}")
  if(ARG_RESOURCE_LOCK)
    set_tests_properties(${tests} PROPERTIES RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  endif()
endfunction()
