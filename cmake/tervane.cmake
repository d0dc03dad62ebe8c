# Helpers every library folder uses, so a folder's CMakeLists.txt stays a few lines:
#
#   tervane_library(tervane_core DEPS tervane_json PUBLIC_LIBS tervane::fmt PRIVATE_LIBS SQLite::SQLite3)
#   tervane_tests(tervane_core)
#   tervane_benchmarks(tervane_core)
#
# Sources are found by name below the folder: `*_test.cpp` are tests, `*_bench.cpp` benchmarks,
# `*_fuzz.cpp` fuzz targets, every other `*.cpp` belongs to the library.

# Test files compiled together, at most this many to a unit (1: each on its own). Files of a unit
# share the parsing of their headers: twice as many to a unit take a fifth less time in all, but a
# change recompiles twice as much, fewer units leave processors idle, and a unit of 64 widget
# files takes GCC close to 6 GB. So the larger units only where the build runs few jobs at once,
# each with memory to spare.
set(unit_size 16)
if(tervane_compile_jobs LESS_EQUAL 4 AND tervane_memory_per_job GREATER_EQUAL 8192)
  set(unit_size 64)
elseif(tervane_compile_jobs LESS_EQUAL 4 AND tervane_memory_per_job GREATER_EQUAL 4096)
  set(unit_size 32)
endif()
set(TERVANE_TEST_UNIT_SIZE ${unit_size} CACHE STRING "Test files compiled together in one unit (1: each on its own)")

# EXCLUDE_DIRS names sub-folders that are libraries of their own (built by their own
# CMakeLists.txt) or another library's part of a shared folder. FOLDERS, when set, names the
# folders a library is made of inside a folder it shares with its sibling libraries ("." is the
# folder's own files, without its sub-folders); the library's headers keep the shared prefix.
# Either may also name one module of a folder by its path without extension
# (`features/settings/bytes_text`): its source, header, tests and benchmarks. A module that
# several layers use stands in the lowest of them while it keeps its place and name.
function(_tervane_entry_regex out dir entry)
  if(entry STREQUAL ".")
    set(${out} "^${dir}/[^/]+$" PARENT_SCOPE)
  elseif(IS_DIRECTORY ${dir}/${entry})
    set(${out} "^${dir}/${entry}/" PARENT_SCOPE)
  else()
    set(${out} "^${dir}/${entry}(\\.[ch]pp|_(test|bench|fuzz)\\.cpp|_test_support\\.hpp)$" PARENT_SCOPE)
  endif()
endfunction()

function(_tervane_collect out dir pattern excluded)
  set(folders ${ARGN})
  if(NOT folders)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/${pattern})
  else()
    set(found "")
    foreach(folder IN LISTS folders)
      if(folder STREQUAL ".")
        file(GLOB here CONFIGURE_DEPENDS ${dir}/${pattern})
      elseif(IS_DIRECTORY ${dir}/${folder})
        file(GLOB_RECURSE here CONFIGURE_DEPENDS ${dir}/${folder}/${pattern})
      else()
        # One module: the files of the pattern that carry its name.
        get_filename_component(parent ${dir}/${folder} DIRECTORY)
        file(GLOB here CONFIGURE_DEPENDS ${parent}/${pattern})
        _tervane_entry_regex(module ${dir} ${folder})
        list(FILTER here INCLUDE REGEX "${module}")
      endif()
      list(APPEND found ${here})
    endforeach()
  endif()
  list(FILTER found EXCLUDE REGEX "/testdata/")
  foreach(sub IN LISTS excluded)
    _tervane_entry_regex(left_out ${dir} ${sub})
    list(FILTER found EXCLUDE REGEX "${left_out}")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(tervane_library name)
  cmake_parse_arguments(ARG "" "PREFIX;PRECOMPILED_FROM" "DEPS;PUBLIC_LIBS;PRIVATE_LIBS;EXCLUDE_DIRS;FOLDERS;UNIT_FOLDERS;PROGRAM_FOLDERS" ${ARGN})
  # A library made of some folders of a shared one keeps that folder's name in its includes.
  set(prefix ${name})
  if(ARG_PREFIX)
    set(prefix ${ARG_PREFIX})
  endif()
  _tervane_collect(all ${CMAKE_CURRENT_SOURCE_DIR} "*.cpp" "${ARG_EXCLUDE_DIRS}" ${ARG_FOLDERS})
  list(FILTER all EXCLUDE REGEX "_(test|bench|fuzz)\\.cpp$")
  if(all)
    add_library(${name} STATIC ${all})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  # Each library's include root holds only a link to its own folder, so a target sees the
  # headers of the libraries it declares (and theirs) and no others: an undeclared include fails
  # to compile. The libraries that share a folder share its root (and so its compiled forms in
  # the compiler cache); between them only the layering test checks the edges, as it checks the
  # direct edges of every library.
  set(include_root ${CMAKE_BINARY_DIR}/include/${prefix})
  if(NOT EXISTS ${include_root}/${prefix})
    file(MAKE_DIRECTORY ${include_root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${prefix} SYMBOLIC)
  endif()
  target_include_directories(${name} ${scope} ${include_root})
  target_link_libraries(${name} ${scope} ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
  _tervane_header_set(${name} ${scope} ${include_root} ${prefix} "${ARG_EXCLUDE_DIRS}" ${ARG_FOLDERS})
  set_property(GLOBAL APPEND PROPERTY TERVANE_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY TERVANE_DEPS_${name} "${ARG_DEPS}")
  set_property(GLOBAL PROPERTY TERVANE_DIR_${name} "${CMAKE_CURRENT_SOURCE_DIR}")
  set_property(GLOBAL PROPERTY TERVANE_PREFIX_${name} "${prefix}")
  set_property(GLOBAL PROPERTY TERVANE_FOLDERS_${name} "${ARG_FOLDERS}")
  set_property(GLOBAL PROPERTY TERVANE_FOLDERS_EXCLUDED_${name} "${ARG_EXCLUDE_DIRS}")
  # Folders of programs built beside the library from its headers (galleries): no part of it,
  # but held to its edges by the layering test.
  set_property(GLOBAL PROPERTY TERVANE_PROGRAM_FOLDERS_${name} "${ARG_PROGRAM_FOLDERS}")
  if(all AND "Qt6::Widgets" IN_LIST ARG_PUBLIC_LIBS)
    _tervane_widget_precompiled_headers(${name} "${ARG_PRECOMPILED_FROM}")
  endif()
  if(ARG_PRIVATE_LIBS)
    if(all)
      target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_LIBS})
    else()
      target_link_libraries(${name} INTERFACE ${ARG_PRIVATE_LIBS})
    endif()
  endif()
  if(all AND ARG_UNIT_FOLDERS)
    _tervane_source_units(${name} "${all}" "${ARG_UNIT_FOLDERS}" "${ARG_PRIVATE_LIBS}")
  endif()
endfunction()

# UNIT_FOLDERS names folders of many small files that share their headers and each keep to a
# namespace of their own (the converter's version modules): they compile several to a unit, as
# test files do, so the shared headers are parsed once a unit instead of once a file. Their
# twin, `<name>_unit_files`, only builds when asked and keeps the compile database file by file.
function(_tervane_source_units name sources folders private_libs)
  set(grouped "")
  foreach(folder IN LISTS folders)
    set(here ${sources})
    _tervane_entry_regex(entry ${CMAKE_CURRENT_SOURCE_DIR} ${folder})
    list(FILTER here INCLUDE REGEX "${entry}")
    list(APPEND grouped ${here})
  endforeach()
  if(NOT grouped OR TERVANE_TEST_UNIT_SIZE LESS_EQUAL 1)
    return()
  endif()
  set(alone ${sources})
  list(REMOVE_ITEM alone ${grouped})
  set_source_files_properties(${alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  set_target_properties(${name} PROPERTIES
    UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${TERVANE_TEST_UNIT_SIZE})
  # In a unit every file but the unit's own reads as a header to GCC, which then takes a class a
  # file defines around its own anonymous types for one shared between files.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  add_library(${name}_unit_files OBJECT EXCLUDE_FROM_ALL ${grouped})
  target_link_libraries(${name}_unit_files PRIVATE ${name} ${private_libs})
  # Held to the test files' rule on the names they declare (cmake/check_test_units.cmake).
  set_property(GLOBAL APPEND PROPERTY TERVANE_TEST_PROGRAMS ${name}_units)
  set_property(GLOBAL PROPERTY TERVANE_TEST_FILES_${name}_units "${grouped}")
endfunction()

# Qt's headers are most of what a widget library's file parses: each such library compiles them
# once, with the standard library's most used headers. Layers of one library compiled with the
# same flags (the UI's) take them from the lowest (`PRECOMPILED_FROM`).
function(_tervane_widget_precompiled_headers name from)
  if(NOT TERVANE_PRECOMPILED_HEADERS)
    return()
  endif()
  if(from)
    target_precompile_headers(${name} REUSE_FROM ${from})
    return()
  endif()
  target_precompile_headers(${name} PRIVATE
    <algorithm> <array> <cmath> <filesystem> <memory> <string> <string_view> <utility> <variant>
    <vector> <QApplication> <QEvent> <QHBoxLayout> <QLabel> <QLineEdit> <QPainter> <QPointer>
    <QVBoxLayout> <QWidget>)
endfunction()

# One name for libraries that are used together (the core's layers): an INTERFACE target that
# links them all. It has no sources of its own; a library declaring it may include its parts.
function(tervane_library_group name)
  cmake_parse_arguments(ARG "" "" "PARTS" ${ARGN})
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${ARG_PARTS})
  set_property(GLOBAL APPEND PROPERTY TERVANE_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY TERVANE_DEPS_${name} "${ARG_PARTS}")
  set_property(GLOBAL PROPERTY TERVANE_GROUP_${name} TRUE)
endfunction()

# The library's public headers as a header set, each compiled on its own when
# TERVANE_VERIFY_HEADERS is on (target `all_verify_interface_header_sets`, part of the build):
# a header that leans on what its includer happened to include first fails there. Test helpers
# (`testing/`, `*_test_support.hpp`) need the test kit and are left out.
function(_tervane_header_set name scope include_root prefix excluded)
  _tervane_collect(headers ${CMAKE_CURRENT_SOURCE_DIR} "*.hpp" "${excluded}" ${ARGN})
  list(FILTER headers EXCLUDE REGEX "/testing/|_test_support\\.hpp$")
  if(NOT headers)
    return()
  endif()
  # Named through the include root, so that the set's base folder exposes this library only.
  list(TRANSFORM headers REPLACE "^${CMAKE_CURRENT_SOURCE_DIR}/" "${include_root}/${prefix}/")
  # The same headers under their source paths are what Qt's moc reads; these must not be read twice.
  set_source_files_properties(${headers} PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOGEN ON)
  target_sources(${name} ${scope} FILE_SET HEADERS BASE_DIRS ${include_root} FILES ${headers})
  if(TERVANE_VERIFY_HEADERS)
    set_target_properties(${name} PROPERTIES VERIFY_INTERFACE_HEADER_SETS ON)
  elseif(TERVANE_VERIFY_HEADER_LIST)
    _tervane_listed_header_checks(${name} ${include_root} ${prefix} "${headers}")
  endif()
endfunction()

# The same check for the headers named in the file TERVANE_VERIFY_HEADER_LIST (paths from the
# source root, one a line): a change pays only for the headers it touched.
function(_tervane_listed_header_checks name include_root prefix headers)
  file(STRINGS ${TERVANE_VERIFY_HEADER_LIST} listed)
  set(checks "")
  foreach(header IN LISTS headers)
    string(REPLACE "${include_root}/${prefix}/" "" relative "${header}")
    file(RELATIVE_PATH from_root ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${relative})
    if(from_root IN_LIST listed)
      set(check ${CMAKE_BINARY_DIR}/header_checks/${prefix}/${relative}.cpp)
      file(CONFIGURE OUTPUT ${check} CONTENT "#include \"${prefix}/${relative}\"\n")
      list(APPEND checks ${check})
    endif()
  endforeach()
  if(checks)
    add_library(${name}_header_checks OBJECT ${checks})
    target_link_libraries(${name}_header_checks PRIVATE ${name})
  endif()
endfunction()

# The folders a library was declared with and the sub-folders left out of them.
function(_tervane_folders folders_out excluded_out name excluded)
  get_property(folders GLOBAL PROPERTY TERVANE_FOLDERS_${name})
  get_property(own_excluded GLOBAL PROPERTY TERVANE_FOLDERS_EXCLUDED_${name})
  set(${folders_out} "${folders}" PARENT_SCOPE)
  set(${excluded_out} ${excluded} ${own_excluded} PARENT_SCOPE)
endfunction()

# One test program per library, `<name>_tests`, registered with CTest test by test.
function(tervane_tests name)
  cmake_parse_arguments(ARG "" "SHARDS" "LIBS;EXCLUDE_DIRS" ${ARGN})
  _tervane_folders(folders excluded ${name} "${ARG_EXCLUDE_DIRS}")
  _tervane_collect(tests ${CMAKE_CURRENT_SOURCE_DIR} "*_test.cpp" "${excluded}" ${folders})
  if(NOT tests)
    return()
  endif()
  add_executable(${name}_tests ${tests})
  set_property(GLOBAL PROPERTY TERVANE_TEST_LIBS_${name} "${ARG_LIBS}")
  set_property(GLOBAL APPEND PROPERTY TERVANE_TEST_PROGRAMS ${name}_tests)
  set_property(GLOBAL PROPERTY TERVANE_TEST_FILES_${name}_tests "${tests}")
  _tervane_test_settings(${name}_tests ${name} "${ARG_LIBS}")
  _tervane_test_precompiled_headers(${name}_tests "${ARG_LIBS}")
  _tervane_test_units(${name} "${tests}" "${ARG_LIBS}")
  # Under AddressSanitizer, leaks that only third-party libraries make are left out of the report.
  set(sanitizer_environment "")
  if(TERVANE_SANITIZE AND NOT TERVANE_SANITIZE STREQUAL "thread")
    set(sanitizer_environment ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=set:suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
  elseif(TERVANE_SANITIZE STREQUAL "thread")
    set(sanitizer_environment ENVIRONMENT_MODIFICATION "TSAN_OPTIONS=set:${TERVANE_TSAN_OPTIONS}")
  endif()
  if(TERVANE_TEST_SHARDS)
    _tervane_test_shards(${name}_tests "${tests}" "${ARG_SHARDS}" "${sanitizer_environment}")
    return()
  endif()
  gtest_discover_tests(${name}_tests
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "TERVANE_TESTDATA=${CMAKE_CURRENT_SOURCE_DIR}" ${sanitizer_environment})
endfunction()

# Starting a test program (loading Qt and its libraries: 30 ms for the widget tests) made most of
# the suite's time when every test ran in a process of its own: on two processors 170 s against
# 92 s as shards. GoogleTest splits the program's tests between the shards' processes (every test
# runs in exactly one), a shard for every four test files, so the processors stay busy to the end.
# A test that runs its own program again on one of its tests starts it without the shard
# (tervane_testkit/test_child.hpp). A program whose tests take a second or two in all names its
# count (`SHARDS 1`): more processes would only start it again.
function(_tervane_test_shards program tests count sanitizer_environment)
  if(NOT count)
    list(LENGTH tests files)
    math(EXPR count "(${files} + 3) / 4")
    if(count GREATER 32)
      set(count 32)
    endif()
  endif()
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    math(EXPR shown "${index} + 1")
    set(test ${program}.shard${shown}of${count})
    add_test(NAME ${test} COMMAND ${program} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    set_tests_properties(${test} PROPERTIES
      ENVIRONMENT "TERVANE_TESTDATA=${CMAKE_CURRENT_SOURCE_DIR};GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=${index}"
      ${sanitizer_environment})
  endforeach()
endfunction()

# What every test program and its file-by-file twin are compiled and linked with.
function(_tervane_test_settings target name libs)
  target_link_libraries(${target} PRIVATE ${name} ${libs} GTest::gmock tervane::gtest_main)
  # Tests build at -Og: they run briefly, and the optimiser's time is most of their build (a
  # fifth to a third less than at -O1, and the suite runs no slower).
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -Og)
  endif()
  if(NOT name STREQUAL "tervane_testkit")
    target_link_libraries(${target} PRIVATE tervane_testkit)
  endif()
endfunction()

# Each test file parses the standard library, GoogleTest and the headers under test again;
# compiled several to a unit, a test program costs a fraction of its files' separate compiles.
# The files of a unit share one translation unit, so the names a test file keeps to itself must
# not meet another file's: cmake/check_test_units.cmake holds every test program to that (see
# there). The program's files are also declared one by one in a twin, `<name>_test_files`, that
# only builds when asked, so the compile database still names each file with its own flags
# (clang-tidy reads it) and a file can be compiled alone, as its object of that target.
function(_tervane_test_units name tests libs)
  if(TERVANE_TEST_UNIT_SIZE LESS_EQUAL 1)
    return()
  endif()
  set_target_properties(${name}_tests PROPERTIES
    UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${TERVANE_TEST_UNIT_SIZE})
  add_library(${name}_test_files OBJECT EXCLUDE_FROM_ALL ${tests})
  _tervane_test_settings(${name}_test_files ${name} "${libs}")
endfunction()

# Parsing the standard library, GoogleTest and fmt (and Qt, for the programs that test widgets)
# is most of a test file's compile. Every test program reuses one of two precompiled headers,
# each compiled once by a small program of its own with the test programs' flags (a header
# compiled with other flags or macros would be refused). Programs linking Qt's test library
# test widgets.
function(_tervane_test_precompiled_headers target libs)
  if(NOT TERVANE_PRECOMPILED_HEADERS)
    return()
  endif()
  set(kind plain)
  if("Qt6::Test" IN_LIST libs)
    set(kind qt)
  endif()
  set(owner tervane_test_headers_${kind})
  if(NOT TARGET ${owner})
    set(source ${CMAKE_BINARY_DIR}/test_headers/${kind}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
    add_executable(${owner} EXCLUDE_FROM_ALL ${source})
    target_link_libraries(${owner} PRIVATE GTest::gtest tervane::fmt)
    if(CMAKE_BUILD_TYPE STREQUAL "Release")
      target_compile_options(${owner} PRIVATE -Og)
    endif()
    set(headers
      <algorithm> <array> <atomic> <chrono> <cstddef> <cstdint> <cstdlib> <cstring> <expected>
      <filesystem> <fstream> <functional> <future> <map> <memory> <mutex> <optional> <set>
      <span> <sstream> <string> <string_view> <thread> <unordered_map> <utility> <variant>
      <vector> <fmt/format.h> <gtest/gtest.h>)
    if(kind STREQUAL "qt")
      find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets)
      target_link_libraries(${owner} PRIVATE Qt6::Widgets)
      list(APPEND headers <QApplication> <QCoreApplication> <QElapsedTimer> <QImage> <QLabel>
        <QLineEdit> <QObject> <QPainter> <QPointer> <QString> <QWidget>)
    endif()
    target_precompile_headers(${owner} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

# A program no test runs (a benchmark, a program only a benchmark starts, a gallery, the review
# tool) joins the target its group names (`benchmarks`, `galleries`, `tools`), and the default
# build unless TERVANE_CHANGE_LIST names a file (paths from the source root, one a line) and none
# of its lines lies in the program's folder or the other FOLDERS named (from the source root): the
# suite passes the files a change touched, so it builds such programs beside them, and the
# group's target builds them all.
if(TERVANE_CHANGE_LIST)
  file(STRINGS ${TERVANE_CHANGE_LIST} tervane_changed_files)
endif()
function(tervane_program_beside_changes target group)
  cmake_parse_arguments(ARG "" "" "FOLDERS" ${ARGN})
  if(NOT TARGET ${group})
    add_custom_target(${group})
  endif()
  add_dependencies(${group} ${target})
  if(NOT TERVANE_CHANGE_LIST)
    return()
  endif()
  file(RELATIVE_PATH own ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(folder IN ITEMS ${own} ${ARG_FOLDERS})
    foreach(path IN LISTS tervane_changed_files)
      string(FIND "${path}" "${folder}/" at)
      if(at EQUAL 0)
        return()
      endif()
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
endfunction()

# Benchmarks are never run by ctest (see tervane_program_beside_changes for when they are built).
function(tervane_benchmarks name)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE_DIRS" ${ARGN})
  if(NOT TERVANE_BENCH)
    return()
  endif()
  _tervane_folders(folders excluded ${name} "${ARG_EXCLUDE_DIRS}")
  _tervane_collect(benches ${CMAKE_CURRENT_SOURCE_DIR} "*_bench.cpp" "${excluded}" ${folders})
  if(NOT benches)
    return()
  endif()
  add_executable(${name}_bench ${benches})
  target_link_libraries(${name}_bench PRIVATE ${name} ${ARG_LIBS} benchmark::benchmark tervane_benchmark_main)
  tervane_program_beside_changes(${name}_bench benchmarks)
  # Benchmark files parse the same headers as the library's tests: compiled several to a unit
  # too, and held to the same rule on the names they declare.
  list(LENGTH benches count)
  if(count GREATER 1 AND TERVANE_TEST_UNIT_SIZE GREATER 1)
    set_target_properties(${name}_bench PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${TERVANE_TEST_UNIT_SIZE})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # At -O2, inlining across a unit's files makes GCC 12 warn that std::variant's storage
      # may be used uninitialized when it is constructed from a temporary (a false positive).
      target_compile_options(${name}_bench PRIVATE -Wno-subobject-linkage -Wno-maybe-uninitialized)
    endif()
    set_property(GLOBAL APPEND PROPERTY TERVANE_TEST_PROGRAMS ${name}_bench)
    set_property(GLOBAL PROPERTY TERVANE_TEST_FILES_${name}_bench "${benches}")
    # As for tests: a twin that declares the files one by one, so each has its own compile
    # command for clang-tidy; it is never built.
    add_library(${name}_bench_files OBJECT EXCLUDE_FROM_ALL ${benches})
    target_link_libraries(${name}_bench_files PRIVATE ${name} ${ARG_LIBS} benchmark::benchmark)
  endif()
endfunction()

# Writes what every library declares and registers the test that compares it with the include
# edges of the sources (see cmake/check_layering.cmake). Called once, after every folder.
function(tervane_layering_test)
  get_property(libraries GLOBAL PROPERTY TERVANE_LIBRARIES)
  set(text "set(TERVANE_LIBRARIES \"${libraries}\")\n")
  foreach(name IN LISTS libraries)
    get_property(deps GLOBAL PROPERTY TERVANE_DEPS_${name})
    get_property(test_libs GLOBAL PROPERTY TERVANE_TEST_LIBS_${name})
    string(APPEND text "set(TERVANE_DEPS_${name} \"${deps}\")\n")
    string(APPEND text "set(TERVANE_TEST_LIBS_${name} \"${test_libs}\")\n")
    foreach(property IN ITEMS DIR PREFIX FOLDERS FOLDERS_EXCLUDED PROGRAM_FOLDERS GROUP)
      get_property(value GLOBAL PROPERTY TERVANE_${property}_${name})
      string(APPEND text "set(TERVANE_${property}_${name} \"${value}\")\n")
    endforeach()
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/layering/declared.cmake "${text}")
  _tervane_test_units_check()
  add_test(NAME Layering.include_edges_match_the_declared_ones
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src
            -DDECLARED=${CMAKE_BINARY_DIR}/layering/declared.cmake
            -P ${PROJECT_SOURCE_DIR}/cmake/check_layering.cmake)
endfunction()

# The test that holds the test files of each program to names of their own (see
# cmake/check_test_units.cmake). Called once, after every folder.
function(_tervane_test_units_check)
  get_property(programs GLOBAL PROPERTY TERVANE_TEST_PROGRAMS)
  set(text "set(TERVANE_TEST_PROGRAMS \"${programs}\")\n")
  foreach(program IN LISTS programs)
    get_property(files GLOBAL PROPERTY TERVANE_TEST_FILES_${program})
    string(APPEND text "set(TERVANE_TEST_FILES_${program} \"${files}\")\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/layering/test_units.cmake "${text}")
  add_test(NAME TestUnits.names_declared_by_test_files_differ
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DDECLARED=${CMAKE_BINARY_DIR}/layering/test_units.cmake
            -P ${PROJECT_SOURCE_DIR}/cmake/check_test_units.cmake)
endfunction()

# tervane_link_archive(<imported target> <archive>… [LIBS <library they need>…]): the target
# links Debian's static archives `lib<archive>.a` instead of its shared library, keeping its
# headers and flags. For libraries that only some actions use (pictures other than PNG, Markdown,
# HTML, patterns, name look-ups, the database): every shared library the program names is mapped
# and bound before `main`, whether the start uses it or not.
function(tervane_link_archive target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  set(archives "")
  foreach(archive IN LISTS ARG_UNPARSED_ARGUMENTS)
    find_library(TERVANE_ARCHIVE_${archive} NAMES lib${archive}.a REQUIRED NO_CACHE)
    list(APPEND archives ${TERVANE_ARCHIVE_${archive}})
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES ${archives} ${ARG_LIBS})
    return()
  endif()
  # An imported library of its own (find modules): one archive, for every configuration.
  list(GET archives 0 archive)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${archive} INTERFACE_LINK_LIBRARIES "${ARG_LIBS}")
  get_target_property(configurations ${target} IMPORTED_CONFIGURATIONS)
  if(configurations)
    foreach(configuration IN LISTS configurations)
      set_target_properties(${target} PROPERTIES IMPORTED_LOCATION_${configuration} ${archive})
    endforeach()
  endif()
endfunction()
