# Compiler cache, linker and warnings shared by every target.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # A fresh clone of the same commit must hit the cache: paths are made relative to the
  # source root and the working directory is left out of the hash.
  set(sloppiness pch_defines,time_macros)
  if(TERVANE_PRECOMPILED_HEADERS)
    # The precompiled header is written during the build, just before the files that read it.
    string(APPEND sloppiness ,include_file_mtime,include_file_ctime)
  endif()
  set(tervane_launcher ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=${sloppiness}
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${tervane_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${tervane_launcher})
endif()

find_program(MOLD_PROGRAM mold)
if(MOLD_PROGRAM)
  add_link_options(-fuse-ld=mold)
endif()

add_compile_options(-Wall -Wextra -Wpedantic)

# The build's parallelism (tools/test passes it) and the memory each compile job can have: a build
# on few processors with ample memory spends it on faster compiles.
set(TERVANE_COMPILE_JOBS 0 CACHE STRING "Compile jobs the build runs at once (0: one per processor)")
set(tervane_compile_jobs ${TERVANE_COMPILE_JOBS})
if(tervane_compile_jobs LESS_EQUAL 0)
  cmake_host_system_information(RESULT tervane_compile_jobs QUERY NUMBER_OF_LOGICAL_CORES)
endif()
cmake_host_system_information(RESULT memory_mib QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR tervane_memory_per_job "${memory_mib} / ${tervane_compile_jobs}")

# GCC collects its garbage often while it compiles this code's templates (an eighth of a unit's
# time). Where every compile job can have 4 GiB, it lets its heap grow first: 10-15% less compile
# time for a third more memory.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND tervane_memory_per_job GREATER_EQUAL 4096)
  add_compile_options(--param=ggc-min-expand=400 --param=ggc-min-heapsize=1048576)
endif()

if(TERVANE_SANITIZE STREQUAL "thread")
  # -DTERVANE_SANITIZE=thread: ThreadSanitizer instead (the two cannot be combined).
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # For the tests: the libraries that are not instrumented (see the file), and the program's
  # children, started through a fork that the sanitizer would otherwise end the program at.
  set(TERVANE_TSAN_OPTIONS "suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp:die_after_fork=0")
elseif(TERVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # GCC 12's <expected> is guarded by the C++20 concepts feature level, which clang 16
  # supports but does not announce; without this, clang builds (sanitizers, fuzzers) lose
  # std::expected.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-D__cpp_concepts=202002L> $<$<COMPILE_LANGUAGE:CXX>:-Wno-macro-redefined>)
endif()

if(TERVANE_THREAD_SAFETY)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TERVANE_THREAD_SAFETY needs clang (for example -DCMAKE_CXX_COMPILER=clang++-16)")
  endif()
  # Mutexes annotated with tervane_runtime/thread_annotations.hpp are checked at compile time.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wthread-safety> $<$<COMPILE_LANGUAGE:CXX>:-Werror=thread-safety>)
endif()
