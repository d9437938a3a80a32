# Shared build helpers.

set(VEXO_PCH_HEADERS
  <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QHash> <QtCore/QMap> <QtCore/QVariant>
  <QtCore/QDateTime> <QtCore/QObject> <QtCore/QByteArray> <QtCore/QDebug>
  <memory> <vector> <string> <functional> <mutex>)
set(VEXO_PCH_WIDGET_HEADERS <QtGui/QPainter> <QtWidgets/QWidget> <QtWidgets/QDialog>)

# vexo_add_library(<target> [WIDGETS] SOURCES ... DEPENDS ...)
# One static library per source folder.
function(vexo_add_library target)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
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
