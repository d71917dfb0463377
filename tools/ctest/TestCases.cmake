# Registers each case of a GoogleTest program as a ctest test of its own, when ctest
# starts (included from the program's file in TEST_INCLUDE_FILES): the program is asked
# for its list of cases again whenever it is newer than the list kept beside it. A test
# is named as its case ("Suite.Case", "Prefix/Suite.Case/Name"), with a parameter's
# printed value in place of a bare index ("Suite.Case/0" of the value "a" is
# "Suite.Case/a") and a type after a typed case ("Suite.Case<int>").
#
# A case that skips (GTEST_SKIP: where the machine cannot do what it needs) shows as
# skipped in ctest's summary by the program's exit code alone, `skip_code`, which the
# program gives only when every case it ran passed or skipped (tests/support/TestMain.cpp):
# no pattern in the output marks a test skipped, for ctest takes such a pattern over a
# failed exit, and would show a failure after the case (a leak found at exit) as a skip.
set(_mis_test_cases_script "${CMAKE_CURRENT_LIST_FILE}")

function(mis_add_test_cases program list skip_code timeout)
  get_filename_component(target "${program}" NAME)
  if(NOT EXISTS "${program}")
    add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
    return()
  endif()
  if(NOT EXISTS "${list}" OR "${program}" IS_NEWER_THAN "${list}"
     OR "${_mis_test_cases_script}" IS_NEWER_THAN "${list}" OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${list}")
    execute_process(COMMAND "${program}" --gtest_list_tests
                    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 60)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${program} --gtest_list_tests failed (${result}):\n${output}${errors}")
    endif()
    # One line per list item: brackets, semicolons and backslashes (in printed
    # parameters) would join or split items, so they stand in as placeholders until a
    # name is made.
    string(REPLACE "\\" "<mis-bs>" output "${output}")
    string(REPLACE "[" "<mis-osb>" output "${output}")
    string(REPLACE "]" "<mis-csb>" output "${output}")
    string(REPLACE ";" "<mis-semi>" output "${output}")
    string(REPLACE "\n" ";" lines "${output}")
    set(script "")
    set(suite "")
    foreach(line IN LISTS lines)
      if(line STREQUAL "")
        continue()
      elseif(NOT line MATCHES "^  ")
        # A suite: "Suite." or "Prefix/Suite/0.  # TypeParam = int".
        string(REGEX REPLACE "\\.( *#.*)?$" "" suite "${line}")
        set(type "")
        set(pretty_suite "${suite}")
        if(line MATCHES "#")
          string(REGEX REPLACE "/[0-9]+\\.  # TypeParam = .*" "" pretty_suite "${line}")
          string(REGEX REPLACE ".*/[0-9]+[ .#]+TypeParam = (.*)" "\\1" type "${line}")
          set(type "<${type}>")
        endif()
        string(REGEX REPLACE "^DISABLED_" "" pretty_suite "${pretty_suite}")
      else()
        # A case: "  Case" or "  Case/0  # GetParam() = value".
        string(STRIP "${line}" case)
        if(case MATCHES "/[0-9]+  # GetParam\\(\\) = ")
          string(REGEX REPLACE "/[0-9]+  # GetParam\\(\\) = " "/" pretty_case "${case}")
        else()
          string(REGEX REPLACE " +#.*" "" pretty_case "${case}")
        endif()
        string(REGEX REPLACE "^DISABLED_" "" pretty_case "${pretty_case}")
        string(REGEX REPLACE " +#.*" "" case "${case}")
        set(name "${pretty_suite}.${pretty_case}${type}")
        set(filter "${suite}.${case}")
        foreach(text name filter)
          string(REPLACE "<mis-osb>" "[" ${text} "${${text}}")
          string(REPLACE "<mis-csb>" "]" ${text} "${${text}}")
          string(REPLACE "<mis-semi>" ";" ${text} "${${text}}")
          string(REPLACE "<mis-bs>" "\\" ${text} "${${text}}")
        endforeach()
        string(APPEND script
          "add_test([==[${name}]==] [==[${program}]==] [==[--gtest_filter=${filter}]==]"
          " --gtest_also_run_disabled_tests --mis_skip_exit_code=${skip_code})\n"
          "set_tests_properties([==[${name}]==] PROPERTIES SKIP_RETURN_CODE ${skip_code} TIMEOUT ${timeout})\n")
        if(suite MATCHES "^DISABLED_" OR case MATCHES "^DISABLED_")
          string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
        endif()
      endif()
    endforeach()
    file(WRITE "${list}" "${script}")
  endif()
  include("${list}")
endfunction()
