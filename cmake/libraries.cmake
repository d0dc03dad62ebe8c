# fmt and spdlog come from Debian's packages but are compiled into the programs rather than
# loaded as shared libraries: the program starts with two fewer libraries to map and bind
# (spdlog alone binds some 1,500 symbols at load). Code links `tervane::fmt` and
# `tervane::spdlog`.
find_package(Threads REQUIRED)

add_library(tervane_fmt_compiled STATIC ${CMAKE_CURRENT_LIST_DIR}/libraries/fmt.cpp)
set_target_properties(tervane_fmt_compiled PROPERTIES POSITION_INDEPENDENT_CODE ON)
add_library(tervane::fmt ALIAS tervane_fmt_compiled)

add_library(tervane_spdlog_compiled STATIC ${CMAKE_CURRENT_LIST_DIR}/libraries/spdlog.cpp)
set_target_properties(tervane_spdlog_compiled PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_definitions(tervane_spdlog_compiled PUBLIC SPDLOG_COMPILED_LIB SPDLOG_FMT_EXTERNAL)
target_link_libraries(tervane_spdlog_compiled PUBLIC tervane::fmt Threads::Threads)
add_library(tervane::spdlog ALIAS tervane_spdlog_compiled)

# The test programs' main (see the file for why it is ours); GoogleTest comes from Debian.
find_package(GTest REQUIRED)
add_library(tervane_gtest_main STATIC ${CMAKE_CURRENT_LIST_DIR}/libraries/gtest_main.cpp)
target_link_libraries(tervane_gtest_main PUBLIC GTest::gmock GTest::gtest)
add_library(tervane::gtest_main ALIAS tervane_gtest_main)
