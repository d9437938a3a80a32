# Shared build helpers.

set(VEXO_PCH_HEADERS
  <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QHash> <QtCore/QMap> <QtCore/QVariant>
  <QtCore/QDateTime> <QtCore/QObject> <QtCore/QByteArray> <QtCore/QDebug>
  <memory> <vector> <string> <functional> <mutex>)
set(VEXO_PCH_WIDGET_HEADERS <QtGui/QPainter> <QtWidgets/QWidget> <QtWidgets/QDialog>)

# vexo_add_library(<target> [WIDGETS] SOURCES ... DEPENDS ... [PRIVATE_DEPENDS ...])
# One static library per source folder. DEPENDS are the libraries its headers include from (PUBLIC),
# PRIVATE_DEPENDS those only its sources include from; together they are the folder's "may use" row of
# ARCHITECTURE.md, and scripts/check-layers.py checks the includes against the same rows.
function(vexo_add_library target)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  if(ARG_PRIVATE_DEPENDS)
    target_link_libraries(${target} PRIVATE ${ARG_PRIVATE_DEPENDS})
  endif()
  if(VEXO_USE_PCH)
    if(ARG_WIDGETS)
      target_precompile_headers(${target} PRIVATE ${VEXO_PCH_HEADERS} ${VEXO_PCH_WIDGET_HEADERS})
    else()
      target_precompile_headers(${target} PRIVATE ${VEXO_PCH_HEADERS})
    endif()
  endif()
endfunction()

# vexo_add_test_program(<folder-name> SOURCES ... DEPENDS ...)
# One test program per source folder. Test suites (or the instantiation names of
# parameterised suites) whose names begin with Db, Pg, Gui or Device get the ctest
# label of that kind; every other test is a "unit" test.
function(vexo_add_test_program name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPENDS" ${ARGN})
  set(exe test_${name})
  string(REPLACE "/" "_" exe ${exe})
  add_executable(${exe} ${ARG_SOURCES})
  target_link_libraries(${exe} PRIVATE vexo_test_support ${ARG_DEPENDS} GTest::gtest GTest::gmock Qt6::Test)
  if(VEXO_USE_PCH)
    target_precompile_headers(${exe} PRIVATE ${VEXO_PCH_HEADERS} <gtest/gtest.h>)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 900)
  endif()
  set(kinds Db Pg Gui Device)
  set(exclude "")
  foreach(kind IN LISTS kinds)
    string(TOLOWER ${kind} label)
    add_test(NAME ${name}.${label} COMMAND ${exe} --gtest_filter=${kind}*:*/${kind}*)
    set_tests_properties(${name}.${label} PROPERTIES LABELS ${label} TIMEOUT ${ARG_TIMEOUT}
      SKIP_RETURN_CODE 77)
    list(APPEND exclude "${kind}*:*/${kind}*")
  endforeach()
  list(JOIN exclude ":" exclude)
  add_test(NAME ${name}.unit COMMAND ${exe} --gtest_filter=-${exclude})
  set_tests_properties(${name}.unit PROPERTIES LABELS unit TIMEOUT ${ARG_TIMEOUT})
endfunction()

# vexo_folder_library(<target> [WIDGETS] [SUBDIRS d1 d2 ...] DEPENDS ... [PRIVATE_DEPENDS ...])
# The folder's library from every .h/.cpp in the folder and the named sub-folders.
function(vexo_folder_library target)
  cmake_parse_arguments(ARG "WIDGETS" "" "SUBDIRS;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  list(FILTER sources EXCLUDE REGEX "/\\.#")
  set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}_stub.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// keeps a library with no sources yet buildable\n")
  endif()
  list(APPEND sources ${stub})
  set(widgets "")
  if(ARG_WIDGETS)
    set(widgets WIDGETS)
  endif()
  vexo_add_library(${target} ${widgets} SOURCES ${sources} DEPENDS ${ARG_DEPENDS}
    PRIVATE_DEPENDS ${ARG_PRIVATE_DEPENDS})
  vexo_rerun_automoc_on_new_sources(${target} "${sources}")
endfunction()

# Globbed source lists change without any listed file changing, and the automoc step does not notice a
# new source on its own: when the list differs from the last configure, drop the step's time stamp.
function(vexo_rerun_automoc_on_new_sources target sources)
  string(JOIN "\n" content ${sources})
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(old "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE ${list_file} "${content}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# vexo_folder_tests(<name> DEPENDS ...): the folder's test program from every .cpp in the folder.
function(vexo_folder_tests name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(ARG_TIMEOUT)
    vexo_add_test_program(${name} SOURCES ${sources} DEPENDS ${ARG_DEPENDS} TIMEOUT ${ARG_TIMEOUT})
  else()
    vexo_add_test_program(${name} SOURCES ${sources} DEPENDS ${ARG_DEPENDS})
  endif()
  string(REPLACE "/" "_" exe test_${name})
  vexo_rerun_automoc_on_new_sources(${exe} "${sources}")
endfunction()
