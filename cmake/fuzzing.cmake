# Fuzz targets of the libraries that read outside bytes. Each library keeps one `<stem>_fuzz.cpp`
# defining LLVMFuzzerTestOneInput. It is always linked into the library's test program, whose
# smoke test feeds it the seeds under testdata/fuzz/ and deterministic mutations of them; with
# TERVANE_FUZZ on (clang only) it also becomes a libFuzzer program `<stem>_fuzz`, run by tools/fuzz.
include_guard(GLOBAL)

# FOLDER: where the targets are, when not in the library's own folder.
function(tervane_fuzzers name)
  cmake_parse_arguments(ARG "" "FOLDER" "LIBS" ${ARGN})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB fuzzers CONFIGURE_DEPENDS ${ARG_FOLDER}/*_fuzz.cpp)
  if(NOT fuzzers)
    return()
  endif()
  if(TARGET ${name}_tests)
    target_sources(${name}_tests PRIVATE ${fuzzers})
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
    add_executable(${stem} ${source})
    target_compile_options(${stem} PRIVATE -fsanitize=fuzzer)
    target_link_options(${stem} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${stem} PRIVATE ${name} ${ARG_LIBS})
  endforeach()
endfunction()
