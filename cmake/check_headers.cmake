# Every header compiled on its own (targets check_headers_json and check_headers_plain, part of the default
# build). A unity batch compiles a source after others whose includes it can see, so a header that forgets
# an include would still build there; alone it does not. The headers that reach the JSON library through
# their own includes are compiled with it precompiled: they include it anyway, so it hides nothing from
# them, and it is most of their compile time.
#   blastgrid_check_headers(FOLDER... TESTS TEST_FOLDER...)
function(blastgrid_check_headers)
  cmake_parse_arguments(PARSE_ARGV 0 _arg "" "" "TESTS")
  set(_headers "")
  foreach(_folder ${_arg_UNPARSED_ARGUMENTS})
    file(GLOB _found CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${_folder}/*.h)
    list(APPEND _headers ${_found})
  endforeach()
  foreach(_folder ${_arg_TESTS})
    file(GLOB _found CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/${_folder}/*.h)
    list(APPEND _headers ${_found})
  endforeach()

  # Which headers include the JSON library themselves, and which project headers each includes
  # (named from the source root, or from tests/ for the tests' own helpers).
  set(_json "")
  foreach(_header ${_headers})
    string(MAKE_C_IDENTIFIER "${_header}" _id)
    set(_includes_${_id} "")
    file(STRINGS ${CMAKE_SOURCE_DIR}/${_header} _lines REGEX "^[ \t]*#[ \t]*include")
    foreach(_line ${_lines})
      if(_line MATCHES "#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
        set(_name "${CMAKE_MATCH_1}")
        if(_name STREQUAL "nlohmann/json.hpp")
          list(APPEND _json ${_header})
        elseif(_name IN_LIST _headers)
          list(APPEND _includes_${_id} ${_name})
        elseif("tests/${_name}" IN_LIST _headers)
          list(APPEND _includes_${_id} "tests/${_name}")
        endif()
      endif()
    endforeach()
  endforeach()
  # ... and those that reach it through another header.
  set(_changed TRUE)
  while(_changed)
    set(_changed FALSE)
    foreach(_header ${_headers})
      if(NOT _header IN_LIST _json)
        string(MAKE_C_IDENTIFIER "${_header}" _id)
        foreach(_name ${_includes_${_id}})
          if(_name IN_LIST _json)
            list(APPEND _json ${_header})
            set(_changed TRUE)
            break()
          endif()
        endforeach()
      endif()
    endforeach()
  endwhile()

  set(_json_sources "")
  set(_plain_sources "")
  foreach(_header ${_headers})
    string(MAKE_C_IDENTIFIER "${_header}" _id)
    set(_source ${CMAKE_BINARY_DIR}/check_headers/${_id}.cpp)
    string(REGEX REPLACE "^tests/" "" _name "${_header}")
    file(CONFIGURE OUTPUT ${_source} CONTENT "#include \"${_name}\"\n")
    if(_header IN_LIST _json)
      list(APPEND _json_sources ${_source})
    else()
      list(APPEND _plain_sources ${_source})
    endif()
  endforeach()

  # Nothing here is run, so nothing needs optimising; a header is the main file here, so g++'s check of
  # file-local types in headers applies again. These come after blastgrid_warnings on the command line,
  # which turns that check off for batches: a target's own options would come before it and lose.
  add_library(check_headers_options INTERFACE)
  target_compile_options(check_headers_options INTERFACE -O0 $<$<CXX_COMPILER_ID:GNU>:-Wsubobject-linkage>)
  foreach(_group json plain)
    add_library(check_headers_${_group} OBJECT ${_${_group}_sources})
    set_target_properties(check_headers_${_group} PROPERTIES UNITY_BUILD OFF)
    target_include_directories(check_headers_${_group} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(check_headers_${_group} PRIVATE bg_app GTest::gtest GTest::gmock SDL2::SDL2
                          PkgConfig::EPOXY PkgConfig::STB box2d::box2d OpenAL::OpenAL blastgrid_warnings
                          check_headers_options)
    target_compile_definitions(check_headers_${_group} PRIVATE BLASTGRID_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content"
      BLASTGRID_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures" BLASTGRID_EXE="blastgrid")
  endforeach()
  target_precompile_headers(check_headers_json PRIVATE <nlohmann/json.hpp>)
endfunction()
