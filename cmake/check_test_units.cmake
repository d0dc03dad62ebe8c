# The test files of one program are compiled several to a unit (see _tervane_test_units), as are
# the files of a library's unit folders (`<library>_units`, see _tervane_source_units), so two
# of them declaring the same name in the same namespace would meet: as a redefinition when they
# share a unit, or silently, as one more overload the other file's calls may pick. Which files
# share a unit changes as files are added, so this holds every program to the stronger rule,
# whatever the grouping: a name a test file declares at namespace scope (a helper, a constant, a
# type, an alias, a using-declaration) is declared by no other test file of its program in the
# same namespace, and it nominates a namespace (`using namespace`, other than the standard
# library's literals) only inside a namespace of its own named after the file (`current_test`). Aliases and using-declarations written identically may repeat; functions found
# through argument-dependent lookup that are overloaded on purpose are listed below.
#
# The layout is the formatter's: namespaces are not indented, so a declaration at namespace scope
# starts its line, and a namespace closes with `}  // namespace`.
#
#   cmake -DDECLARED=<build>/layering/test_units.cmake -P check_test_units.cmake

cmake_minimum_required(VERSION 3.25)
include(${DECLARED})

# Overloaded on purpose, one overload per type: the JSON codec's hooks and GoogleTest's printers.
set(overloaded json_record json_read json_write json_enum json_variant PrintTo AbslStringify operator)
set(skipped "^(TEST|TYPED_TEST|INSTANTIATE_|MATCHER|ACTION|REGISTER_|GTEST_|Q_|return|static_assert|template|extern|friend|using namespace|typedef)")
set(identifier "[A-Za-z_][A-Za-z0-9_]*")

set(failures "")
foreach(program IN LISTS TERVANE_TEST_PROGRAMS)
  set(names "")
  foreach(file IN LISTS TERVANE_TEST_FILES_${program})
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
    # Lines that start at the left edge; semicolons split a line into more items, and only the
    # first item of a line starts at the edge.
    file(STRINGS ${file} lines REGEX "^[A-Za-z}]")
    set(namespaces "")
    foreach(line IN LISTS lines)
      set(name "")
      set(repeatable FALSE)
      if(line MATCHES "^namespace (${identifier}) = ")
        set(name ${CMAKE_MATCH_1})
        set(repeatable TRUE)
      elseif(line MATCHES "^namespace ([A-Za-z0-9_:]*) *{")
        list(APPEND namespaces "${CMAKE_MATCH_1}")
        continue()
      elseif(line MATCHES "^} *// *namespace")
        list(LENGTH namespaces depth)
        if(depth GREATER 0)
          list(POP_BACK namespaces)
        endif()
        continue()
      elseif(line MATCHES "^using namespace ([A-Za-z0-9_:]*)")
        # A using-directive reaches every scope that nominates its namespace, and a file's
        # anonymous namespace is nominated by the namespace around it: outside a namespace of the
        # file's own, named after it, it reaches the headers and files compiled after it.
        set(nominated ${CMAKE_MATCH_1})
        set(named ${namespaces})
        list(FILTER named EXCLUDE REGEX "^$")
        set(innermost "")
        if(named)
          list(GET named -1 innermost)
          # `namespace a::b::file {` is named after the file too.
          string(REGEX REPLACE "^.*::" "" innermost "${innermost}")
        endif()
        get_filename_component(stem ${file} NAME_WE)
        if(NOT innermost STREQUAL stem AND NOT nominated MATCHES "^std::[a-z_]*literals$")
          string(APPEND failures "  ${program}: ${shown} uses namespace ${nominated} outside a namespace ${stem}\n")
        endif()
        continue()
      elseif(line MATCHES "${skipped}" OR line MATCHES "^}")
        continue()
      elseif(line MATCHES "^using (${identifier}) *=")
        set(name ${CMAKE_MATCH_1})
        set(repeatable TRUE)
      elseif(line MATCHES "^using ([A-Za-z0-9_:]*::)?(${identifier}) *$")
        set(name ${CMAKE_MATCH_2})
        set(repeatable TRUE)
      elseif(line MATCHES "^(struct|class|union|enum class|enum struct|enum) +(\\[\\[[^]]*\\]\\] +)?(${identifier})")
        set(name ${CMAKE_MATCH_3})
      else()
        # A function or a variable: the last word before the first bracket or `=`, once the
        # template arguments of its type are gone (`std::function<void()> name(`).
        set(head "${line}")
        foreach(pass RANGE 2)
          string(REGEX REPLACE "<[^<>]*>" "" head "${head}")
        endforeach()
        string(REGEX REPLACE "[({=].*$" "" head "${head}")
        string(REGEX REPLACE "\\[.*$" "" head "${head}")
        string(STRIP "${head}" head)
        if(NOT head MATCHES "::${identifier}$" AND head MATCHES "[ *&>](${identifier})$")
          set(name ${CMAKE_MATCH_1})
        endif()
      endif()
      if(name STREQUAL "" OR name IN_LIST overloaded)
        continue()
      endif()
      list(JOIN namespaces "::" scope)
      string(REGEX REPLACE "(^:+|:+$)" "" scope "${scope}")
      string(REGEX REPLACE "::::+" "::" scope "${scope}")
      set(key "${scope}::${name}")
      string(MD5 slot "${key}")
      if(DEFINED seen_${program}_${slot})
        set(first "${seen_${program}_${slot}}")
        if(first STREQUAL shown)
          continue()
        endif()
        if(repeatable AND "${line}" STREQUAL "${text_${program}_${slot}}")
          continue()
        endif()
        string(APPEND failures "  ${program}: ${key} is declared by ${first} and ${shown}\n")
      else()
        set(seen_${program}_${slot} "${shown}")
        set(text_${program}_${slot} "${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Test files of one program (and the files of a library's unit folders) share compile units, so the names they declare at namespace scope must differ (rename one, or move a shared helper into a test header), and a using-directive stands inside a namespace named after its file:\n${failures}")
endif()
