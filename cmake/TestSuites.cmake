# Read by ctest (through the TEST_INCLUDE_FILES that zm_tests sets up): registers one test per
# GoogleTest suite of one test program, named "<program>:<suite>" and run as one process with
# --gtest_filter=<suite>.*, so that a suite's cases share its start-up while the suites still run in
# parallel; the output of a failing run names each failing case ("[  FAILED  ] Suite.Case").
# The suites are listed again only when the program is newer than the list.
#   ZM_TEST_TARGET  the program's target name
#   ZM_TEST_BINARY  the program
#   ZM_TEST_LIST    where the list of its suites is kept
#   ZM_TEST_DIR     the directory the tests run in
#   ZM_TEST_COST    the cost ctest starts from (higher starts earlier) until it has timed the suite
#   ZM_TEST_LONGEST suites known to be the longest, longest first: their tests start before all others
#   ZM_TEST_BY_CASE when true, one test per case ("<program>:<suite>.<case>") instead of per suite:
#                   for programs whose cases each run whole processes for seconds, so that a parallel
#                   run spreads them over the cores instead of ending on one long suite

if(NOT EXISTS "${ZM_TEST_BINARY}")
  # Not built: one test that fails, saying so.
  add_test("${ZM_TEST_TARGET}:NOT_BUILT" "${ZM_TEST_BINARY}")
  return()
endif()

if(NOT EXISTS "${ZM_TEST_LIST}" OR "${ZM_TEST_BINARY}" IS_NEWER_THAN "${ZM_TEST_LIST}")
  execute_process(
    COMMAND "${ZM_TEST_BINARY}" --gtest_list_tests
    WORKING_DIRECTORY "${ZM_TEST_DIR}"
    TIMEOUT 120
    OUTPUT_VARIABLE listed
    ERROR_VARIABLE listed_errors
    RESULT_VARIABLE listed_result)
  if(NOT listed_result EQUAL 0)
    # The program cannot even list its cases: one test that runs it, fails and shows why.
    file(REMOVE "${ZM_TEST_LIST}")
    add_test("${ZM_TEST_TARGET}:LIST_FAILED" "${ZM_TEST_BINARY}" --gtest_list_tests)
    set_tests_properties("${ZM_TEST_TARGET}:LIST_FAILED" PROPERTIES WORKING_DIRECTORY "${ZM_TEST_DIR}")
    return()
  endif()
  set(suites "")
  set(suite "")
  string(REPLACE "\n" ";" lines "${listed}")
  foreach(line IN LISTS lines)
    # A suite line starts in the first column and ends with '.', perhaps followed by a comment
    # ("Suite/0.  # TypeParam = int"); case lines are indented ("  Case/1  # GetParam() = 2").
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      if(suite MATCHES "^DISABLED_" OR suite MATCHES "/DISABLED_")
        set(suite "")
      elseif(NOT ZM_TEST_BY_CASE)
        list(APPEND suites "${suite}")
      endif()
    elseif(ZM_TEST_BY_CASE AND suite AND line MATCHES "^  ([^ #][^ ]*)( +#.*)?$")
      set(case "${CMAKE_MATCH_1}")
      if(NOT case MATCHES "^DISABLED_")
        list(APPEND suites "${suite}.${case}")
      endif()
    endif()
  endforeach()
  list(JOIN suites "\n" joined)
  file(WRITE "${ZM_TEST_LIST}" "${joined}\n")
endif()

file(STRINGS "${ZM_TEST_LIST}" suites)
foreach(suite IN LISTS suites)
  set(name "${ZM_TEST_TARGET}:${suite}")
  if(ZM_TEST_BY_CASE)
    set(filter "${suite}")
  else()
    set(filter "${suite}.*")
  endif()
  add_test("${name}" "${ZM_TEST_BINARY}" "--gtest_filter=${filter}")
  set(cost "${ZM_TEST_COST}")
  string(REGEX REPLACE "\\..*" "" suite_name "${suite}")
  list(FIND ZM_TEST_LONGEST "${suite_name}" rank)
  if(rank GREATER -1)
    math(EXPR cost "100000 - 1000 * ${rank}")
  endif()
  set_tests_properties("${name}" PROPERTIES WORKING_DIRECTORY "${ZM_TEST_DIR}" LABELS "${ZM_TEST_TARGET}"
                       COST "${cost}")
endforeach()
