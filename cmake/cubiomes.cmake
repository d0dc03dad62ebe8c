# The cubiomes kit (biome generation, structure placement, strongholds, the spawn and the game's
# random sources and noise), a dependency rather than our code. It is taken with FetchContent
# from its public repository at the one revision the seed generator is written against; where a
# checkout of that revision sits beside the worktree (../shared/third_party/cubiomes) it is used
# instead of the network, so an offline machine builds too. Pass FETCHCONTENT_SOURCE_DIR_CUBIOMES
# to use another checkout, or set it empty to download.
#
# The kit is C and compiles as its own static library with its own warnings: our -Wpedantic is
# not its style, and its few warnings are silenced here, not in its code. Its headers are reached
# as <cubiomes/...> and are system headers to our code.
include(FetchContent)

set(TERVANE_CUBIOMES_REVISION e61f90580cbdd883214a8054670dacae655e59c0)
get_filename_component(tervane_cubiomes_local ${CMAKE_SOURCE_DIR}/../shared/third_party/cubiomes ABSOLUTE)
if(NOT DEFINED FETCHCONTENT_SOURCE_DIR_CUBIOMES AND EXISTS ${tervane_cubiomes_local}/finders.c)
  set(FETCHCONTENT_SOURCE_DIR_CUBIOMES ${tervane_cubiomes_local}
      CACHE PATH "A checkout of cubiomes at ${TERVANE_CUBIOMES_REVISION}, used instead of downloading it")
endif()
FetchContent_Declare(cubiomes
  GIT_REPOSITORY https://github.com/Cubitect/cubiomes.git
  GIT_TAG ${TERVANE_CUBIOMES_REVISION})
FetchContent_GetProperties(cubiomes)
if(NOT cubiomes_POPULATED)
  # Populated, not made available: the kit's own CMakeLists builds a shared library and an
  # object library named `objects`, neither of which we want.
  FetchContent_Populate(cubiomes)
endif()
if(EXISTS ${cubiomes_SOURCE_DIR}/REVISION)
  file(STRINGS ${cubiomes_SOURCE_DIR}/REVISION tervane_cubiomes_found LIMIT_COUNT 1)
  if(NOT tervane_cubiomes_found MATCHES "^${TERVANE_CUBIOMES_REVISION}")
    message(FATAL_ERROR "cubiomes at ${cubiomes_SOURCE_DIR} is not revision ${TERVANE_CUBIOMES_REVISION}")
  endif()
endif()

add_library(tervane_cubiomes_kit STATIC
  ${cubiomes_SOURCE_DIR}/biomenoise.c ${cubiomes_SOURCE_DIR}/biomes.c ${cubiomes_SOURCE_DIR}/finders.c
  ${cubiomes_SOURCE_DIR}/generator.c ${cubiomes_SOURCE_DIR}/layers.c ${cubiomes_SOURCE_DIR}/noise.c
  ${cubiomes_SOURCE_DIR}/quadbase.c ${cubiomes_SOURCE_DIR}/util.c)
set_target_properties(tervane_cubiomes_kit PROPERTIES LINKER_LANGUAGE C C_STANDARD 99 C_EXTENSIONS ON
                      POSITION_INDEPENDENT_CODE ON)
# The directory's warnings are ours; the kit keeps its own (-Wall -Wextra) with the ones it trips
# silenced. It always compiles at -O2: the suite's -Og would slow every biome test several-fold.
get_target_property(tervane_cubiomes_options tervane_cubiomes_kit COMPILE_OPTIONS)
if(tervane_cubiomes_options)
  list(REMOVE_ITEM tervane_cubiomes_options -Wall -Wextra -Wpedantic)
else()
  set(tervane_cubiomes_options "")
endif()
set_target_properties(tervane_cubiomes_kit PROPERTIES COMPILE_OPTIONS "${tervane_cubiomes_options}")
# The kit computes as the game's Java does, with integers that wrap on overflow: -fwrapv makes
# that defined in C (and keeps the undefined-behaviour sanitizer from stopping on it).
target_compile_options(tervane_cubiomes_kit PRIVATE -O2 -fwrapv -Wall -Wextra -Wno-unused-parameter -Wno-unused-function
                       -Wno-sign-compare -Wno-unused-variable -Wno-unused-but-set-variable
                       -Wno-maybe-uninitialized -Wno-implicit-fallthrough)
set(tervane_cubiomes_include ${CMAKE_BINARY_DIR}/include/cubiomes_kit)
if(NOT EXISTS ${tervane_cubiomes_include}/cubiomes)
  file(MAKE_DIRECTORY ${tervane_cubiomes_include})
  file(CREATE_LINK ${cubiomes_SOURCE_DIR} ${tervane_cubiomes_include}/cubiomes SYMBOLIC)
endif()
target_include_directories(tervane_cubiomes_kit SYSTEM INTERFACE ${tervane_cubiomes_include})
target_link_libraries(tervane_cubiomes_kit PRIVATE m)
add_library(tervane::cubiomes_kit ALIAS tervane_cubiomes_kit)
