# Fuzz targets of the libraries that read outside bytes. Each target is a `<stem>_fuzz.cpp`
# defining `int fuzz_targets::<stem>_fuzz(const std::uint8_t*, std::size_t)`; a library may have
# several. They are always linked into the library's test program, whose smoke tests feed each
# the seeds under testdata/fuzz/ and deterministic mutations of them; with TERVANE_FUZZ on (clang
# only) each also becomes a libFuzzer program `<stem>_fuzz`, run by tools/fuzz.
include_guard(GLOBAL)

# FOLDERS: where the targets are, when not in the library's own folder.
function(tervane_fuzzers name)
  cmake_parse_arguments(ARG "" "" "FOLDERS;LIBS" ${ARGN})
  if(NOT ARG_FOLDERS)
    set(ARG_FOLDERS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(fuzzers)
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB found CONFIGURE_DEPENDS ${folder}/*_fuzz.cpp)
    list(APPEND fuzzers ${found})
  endforeach()
  if(NOT fuzzers)
    return()
  endif()
  if(TARGET ${name}_tests)
    target_sources(${name}_tests PRIVATE ${fuzzers})
    # The smoke tests find their seeds through TERVANE_TESTDATA under ctest, and through this
    # folder when the program is started by hand.
    target_compile_definitions(${name}_tests PRIVATE TERVANE_FUZZ_SEED_ROOT="${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  if(NOT TERVANE_FUZZ)
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TERVANE_FUZZ needs clang (for example -DCMAKE_CXX_COMPILER=clang++-16)")
  endif()
  # Coverage feedback for the code under test, not only for the target's own file.
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
  foreach(source IN LISTS fuzzers)
    get_filename_component(stem ${source} NAME_WE)
    set(entry ${CMAKE_CURRENT_BINARY_DIR}/fuzz_entries/${stem}.cpp)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/fuzz_entry.cpp.in ${entry} @ONLY)
    add_executable(${stem} ${source} ${entry})
    target_compile_options(${stem} PRIVATE -fsanitize=fuzzer)
    target_link_options(${stem} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${stem} PRIVATE ${name} ${ARG_LIBS})
  endforeach()
endfunction()
