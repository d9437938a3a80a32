# Shared build helpers.

set(VEXO_PCH_HEADERS
  <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QHash> <QtCore/QMap> <QtCore/QVariant>
  <QtCore/QDateTime> <QtCore/QObject> <QtCore/QByteArray> <QtCore/QDebug>
  <memory> <vector> <string> <functional> <mutex>)
set(VEXO_PCH_WIDGET_HEADERS <QtGui/QPainter> <QtWidgets/QWidget> <QtWidgets/QDialog>)

include(${CMAKE_CURRENT_LIST_DIR}/UnityAlone.cmake)

# The precompiled headers are built once per kind (domain, widgets, tests) by a small target of their own,
# and every library and test program of that kind reuses them: one header build instead of one per target.
# The three share the compile options of the whole tree; the Qt modules' -D flags a target adds are not
# mentioned in these headers, so GCC takes the header (-Winvalid-pch says so where it would not).
if(VEXO_USE_PCH)
  set(_vexo_pch_stub ${CMAKE_BINARY_DIR}/vexo_pch_stub.cpp)
  if(NOT EXISTS ${_vexo_pch_stub})
    file(WRITE ${_vexo_pch_stub} "// the source of a target that only builds precompiled headers\n")
  endif()
  add_library(vexo_pch_domain STATIC ${_vexo_pch_stub})
  target_link_libraries(vexo_pch_domain PRIVATE Qt6::Core)
  target_precompile_headers(vexo_pch_domain PRIVATE ${VEXO_PCH_HEADERS})
  add_library(vexo_pch_widgets STATIC ${_vexo_pch_stub})
  target_link_libraries(vexo_pch_widgets PRIVATE Qt6::Widgets)
  target_precompile_headers(vexo_pch_widgets PRIVATE ${VEXO_PCH_HEADERS} ${VEXO_PCH_WIDGET_HEADERS})
  set_target_properties(vexo_pch_domain vexo_pch_widgets PROPERTIES AUTOMOC OFF)
endif()

# vexo_reuse_pch(<target> <kind>): the target takes the precompiled headers of vexo_pch_<kind>.
function(vexo_reuse_pch target kind)
  if(VEXO_USE_PCH)
    target_precompile_headers(${target} REUSE_FROM vexo_pch_${kind})
  endif()
endfunction()

# vexo_unity(<target> <sources>): with VEXO_UNITY, the target compiles its sources in batches; the sources
# listed in UnityAlone.cmake compile on their own.
function(vexo_unity target)
  if(NOT VEXO_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VEXO_UNITY_BATCH})
  # A source's anonymous-namespace types seen from the batch file draw this warning; they stay file-local.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  foreach(src IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE abs)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
    if(rel IN_LIST VEXO_UNITY_ALONE)
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# vexo_add_library(<target> [WIDGETS] SOURCES ... DEPENDS ... [PRIVATE_DEPENDS ...])
# One static library per source folder. DEPENDS are the libraries its headers include from (PUBLIC),
# PRIVATE_DEPENDS those only its sources include from; together they are the folder's "may use" row of
# ARCHITECTURE.md, and scripts/check-layers.py checks the includes against the same rows.
function(vexo_add_library target)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  vexo_unity(${target} ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
  if(ARG_PRIVATE_DEPENDS)
    target_link_libraries(${target} PRIVATE ${ARG_PRIVATE_DEPENDS})
  endif()
  if(ARG_WIDGETS)
    vexo_reuse_pch(${target} widgets)
  else()
    vexo_reuse_pch(${target} domain)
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
  vexo_unity(${exe} ${ARG_SOURCES})
  target_link_libraries(${exe} PRIVATE vexo_test_support ${ARG_DEPENDS} GTest::gtest GTest::gmock Qt6::Test)
  if(VEXO_USE_PCH)
    if(NOT TARGET vexo_pch_tests)
      add_library(vexo_pch_tests STATIC ${_vexo_pch_stub})
      target_link_libraries(vexo_pch_tests PRIVATE Qt6::Core GTest::gtest)
      target_precompile_headers(vexo_pch_tests PRIVATE ${VEXO_PCH_HEADERS} <gtest/gtest.h>)
      set_target_properties(vexo_pch_tests PROPERTIES AUTOMOC OFF)
    endif()
    vexo_reuse_pch(${exe} tests)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 900)
  endif()
  set(kinds Db Pg Gui Device)
  set(exclude "")
  # Suites named PgOutage… stop and start the test server: a pg entry of their own that ctest runs alone.
  set(outage FALSE)
  foreach(src IN LISTS ARG_SOURCES)
    file(STRINGS ${src} hits REGEX "PgOutage")
    if(hits)
      set(outage TRUE)
    endif()
  endforeach()
  if(outage)
    add_test(NAME ${name}.pgoutage COMMAND ${exe} --gtest_filter=PgOutage*:*/PgOutage*)
    set_tests_properties(${name}.pgoutage PROPERTIES LABELS pg TIMEOUT ${ARG_TIMEOUT} SKIP_RETURN_CODE 77
      RUN_SERIAL TRUE)
  endif()
  # The typical seconds of an entry of each kind: without the times of an earlier run, ctest starts the
  # longest first by them.
  set(cost_Db 30)
  set(cost_Pg 45)
  set(cost_Gui 8)
  set(cost_Device 1)
  foreach(kind IN LISTS kinds)
    string(TOLOWER ${kind} label)
    # A parameterised suite goes by its instantiation's name: Pg/DbSchema.… is a pg test, not a db one.
    set(only "")
    foreach(other IN LISTS kinds)
      if(NOT other STREQUAL kind)
        string(APPEND only ":${other}*/*")
      endif()
    endforeach()
    if(kind STREQUAL "Pg")
      string(APPEND only ":PgOutage*:*/PgOutage*")
    endif()
    string(REGEX REPLACE "^:" ":-" only "${only}")
    add_test(NAME ${name}.${label} COMMAND ${exe} --gtest_filter=${kind}*:*/${kind}*${only})
    set_tests_properties(${name}.${label} PROPERTIES LABELS ${label} TIMEOUT ${ARG_TIMEOUT}
      SKIP_RETURN_CODE 77 COST ${cost_${kind}})
    list(APPEND exclude "${kind}*:*/${kind}*")
  endforeach()
  list(JOIN exclude ":" exclude)
  add_test(NAME ${name}.unit COMMAND ${exe} --gtest_filter=-${exclude})
  set_tests_properties(${name}.unit PROPERTIES LABELS unit TIMEOUT ${ARG_TIMEOUT} COST 4)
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
  # Window layouts (Qt Designer .ui files beside their units) become headers included by path from the
  # repository root: #include "core/forms/ui_UfrmCzySet.h".
  set(ui_globs ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  foreach(sub IN LISTS ARG_SUBDIRS)
    list(APPEND ui_globs ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.ui)
  endforeach()
  file(GLOB forms CONFIGURE_DEPENDS ${ui_globs})
  if(forms)
    target_sources(${target} PRIVATE ${forms})
    set_target_properties(${target} PROPERTIES AUTOUIC ON AUTOUIC_SEARCH_PATHS ${CMAKE_SOURCE_DIR})
  endif()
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
  # A folder whose first tests are still to come has no program yet.
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(NOT cpp)
    return()
  endif()
  if(ARG_TIMEOUT)
    vexo_add_test_program(${name} SOURCES ${sources} DEPENDS ${ARG_DEPENDS} TIMEOUT ${ARG_TIMEOUT})
  else()
    vexo_add_test_program(${name} SOURCES ${sources} DEPENDS ${ARG_DEPENDS})
  endif()
  string(REPLACE "/" "_" exe test_${name})
  vexo_rerun_automoc_on_new_sources(${exe} "${sources}")
endfunction()
