# zm_platform_sources(<out-var> <file>...)
#   The platform's share of the files: a file Name_web.cpp is built for the browser only, and there
#   stands in for Name.cpp beside it; files named in ZM_DESKTOP_ONLY_SOURCES (cmake/Web.cmake) are
#   left out of the browser build, their web variants having other names.
function(zm_platform_sources out)
  set(kept "")
  foreach(file IN LISTS ARGN)
    get_filename_component(file "${file}" ABSOLUTE)
    if(file MATCHES "_web\\.cpp$")
      if(EMSCRIPTEN)
        list(APPEND kept "${file}")
      endif()
      continue()
    endif()
    if(EMSCRIPTEN)
      string(REGEX REPLACE "\\.cpp$" "_web.cpp" variant "${file}")
      file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${file}")
      if(EXISTS "${variant}")
        list(APPEND kept "${variant}")
        continue()
      endif()
      if(relative IN_LIST ZM_DESKTOP_ONLY_SOURCES)
        continue()
      endif()
    endif()
    list(APPEND kept "${file}")
  endforeach()
  list(REMOVE_DUPLICATES kept)
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# Libraries compile their sources as one batch each (a unity build, at most 64 files a batch): a batch
# reads the shared headers and generates the templates they share (JSON, logging, the standard
# library) once, which makes a cold build on two cores markedly shorter; a build has many more
# libraries and programs than cores, so the batches still keep the cores busy. A file's internal
# helpers therefore need names of their own within their library. OFF builds file by file.
option(ZM_UNITY_BUILD "Compile each library's sources in batches (unity build)" ON)

# zm_unity(<target> <files per batch> [ALONE <file>...])
#   Compiles the target's .cpp sources in batches, once its folder's CMakeLists.txt has been read
#   (files given options of their own there, and the files named ALONE, compile on their own). Each
#   batch is a source generated in the build tree that includes its files by their path in the
#   source tree, found through the project's include path, so that its text is the same in every
#   checkout: the compiler cache then finds a batch compiled in another folder from its manifest,
#   without running the preprocessor (CMake's own batches name the files by absolute path).
function(zm_unity target size)
  cmake_parse_arguments(ARG "" "" "ALONE" ${ARGN})
  set(alone "")
  foreach(file IN LISTS ARG_ALONE)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${PROJECT_SOURCE_DIR}")
    list(APPEND alone "[[${file}]]")
  endforeach()
  list(JOIN alone " " alone)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL zm_unity_now [[${target}]] [[${size}]] ${alone})")
endfunction()

function(zm_unity_now target size)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(batch "")
  set(count 0)
  set(index 0)
  foreach(file IN LISTS sources)
    if(NOT file MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${dir}")
    get_source_file_property(options "${file}" COMPILE_OPTIONS)
    if(file IN_LIST ARGN OR options)
      continue()
    endif()
    list(APPEND batch "${file}")
    math(EXPR count "${count} + 1")
    if(count EQUAL size)
      zm_unity_batch(${target} ${index} ${batch})
      set(batch "")
      set(count 0)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  if(batch)
    zm_unity_batch(${target} ${index} ${batch})
  endif()
endfunction()

# zm_unity_batch(<target> <name> <file>...)
#   One batch of the target's sources, compiled as one (a single file compiles as itself).
function(zm_unity_batch target name)
  list(LENGTH ARGN count)
  if(count LESS 2)
    return()
  endif()
  set(text "/* Sources of ${target} compiled as one (cmake/Modules.cmake). */\n")
  foreach(file IN LISTS ARGN)
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${file}")
    string(APPEND text "#include \"${relative}\"\n")
  endforeach()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${name}.cpp")
  file(CONFIGURE OUTPUT "${out}" CONTENT "${text}" @ONLY)  # rewritten only when it changes
  target_sources(${target} PRIVATE "${out}")
  set_source_files_properties(${ARGN} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()

# zm_library(NAME <target> [DIRS <dir>...] [DEPS <target>...] [PRIVATE_DEPS <target>...])
#   A static library of every .cpp under the given folders (default: the calling folder). DEPS
#   reach the library's users too; PRIVATE_DEPS (used by its sources only) do not.
function(zm_library)
  cmake_parse_arguments(ARG "" "NAME" "DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  zm_platform_sources(sources ${sources})
  if(NOT sources)
    # Headers only so far: the folder's users still get its include path and dependencies.
    add_library(${ARG_NAME} INTERFACE)
    target_include_directories(${ARG_NAME} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
    return()
  endif()
  add_library(${ARG_NAME} STATIC ${sources})
  if(ZM_UNITY_BUILD)
    zm_unity(${ARG_NAME} 64)
  endif()
  target_include_directories(${ARG_NAME} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

# Test programs whose suites take longest (whole game and server processes, painted scenes): their
# suites start first, so that a parallel run does not end waiting on one of them. ctest learns the
# other costs from the runs it has seen.
set(ZM_TESTS_FIRST test_e2e test_content test_battle_rules)
# Test programs registered one ctest test per case (cmake/TestSuites.cmake): their cases run the game
# and the server as processes for seconds each, so a suite of them is the longest single test.
set(ZM_TESTS_BY_CASE test_e2e)
# Suites that take longest, longest first, whatever their program: they start before every other test
# on a machine that has not run the tests yet (afterwards ctest orders tests by the times it saw).
set(ZM_SUITES_LONGEST KillSoak ShootEndToEnd EndToEnd BoardButtons ShootPlay Cluster CertificateReload
    ClusterEndToEnd)

# Test programs compile as one batch as the libraries do, so a test file's helpers need names
# of their own within its program too. A file listed here keeps helpers named as another file's of
# its program and compiles on its own instead.
set(ZM_TESTS_COMPILED_ALONE tests/server/FrontTest.cpp)

# zm_tests(NAME <target> DIRS <dir>... [DEPS <target>...])
#   One GoogleTest executable of every .cpp under the given folders, registered with ctest.
function(zm_tests)
  if(NOT ZM_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "NAME" "DIRS;DEPS" ${ARGN})
  # The browser build runs the suites that need neither a native test server nor a display.
  if(EMSCRIPTEN AND NOT ARG_NAME IN_LIST ZM_WEB_TEST_SUITES)
    return()
  endif()
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(EMSCRIPTEN)
    foreach(excluded IN LISTS ZM_WEB_TEST_EXCLUDES)
      list(REMOVE_ITEM sources "${PROJECT_SOURCE_DIR}/${excluded}")
    endforeach()
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${ARG_NAME} ${sources})
  if(ZM_UNITY_BUILD)
    zm_unity(${ARG_NAME} 64 ALONE ${ZM_TESTS_COMPILED_ALONE})
    # A fixture in a file's anonymous namespace is the base of its TEST_F classes: GCC takes the
    # included file for a header there and warns, which means nothing when it is included once.
    target_compile_options(${ARG_NAME} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock zm_test_support)
  if(NOT EMSCRIPTEN AND CMAKE_BUILD_TYPE STREQUAL "Release")
    # In the optimised build the code under test (the libraries and the programs the tests start) is
    # compiled as released; the test sources themselves, mostly GoogleTest's macros and fixtures,
    # need no -O3, and at -O1 they compile in two thirds of the time.
    target_compile_options(${ARG_NAME} PRIVATE -O1)
  endif()
  set(test_program "$<TARGET_FILE:${ARG_NAME}>")
  if(EMSCRIPTEN)
    # Run by node, on the machine's own files (temporary folders, test data), through a launcher
    # that is touched whenever the program is rebuilt (so that its suites are listed again). The
    # code is compiled with -O2 as the game's is; the link leaves out binaryen's -O2 pass over the
    # whole module, which took about ten times as long as the rest of the link.
    target_link_options(${ARG_NAME} PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -O1)
    set(test_program "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}-node")
    file(WRITE "${test_program}"
         "#!/bin/sh\nexec \"${ZM_WEB_NODE}\" --no-experimental-fetch \"${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.js\" \"$@\"\n")
    file(CHMOD "${test_program}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
    add_custom_command(TARGET ${ARG_NAME} POST_BUILD COMMAND ${CMAKE_COMMAND} -E touch "${test_program}")
  endif()
  # The test main (tests/support) selects SDL's dummy video and audio drivers. One ctest test per
  # suite, listed when ctest starts (cmake/TestSuites.cmake).
  set(cost 0)
  if(ARG_NAME IN_LIST ZM_TESTS_FIRST)
    set(cost 1000)
  endif()
  set(by_case FALSE)
  set(list_kind suites)
  if(ARG_NAME IN_LIST ZM_TESTS_BY_CASE)
    set(by_case TRUE)
    set(list_kind cases)
  endif()
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_suites_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(ZM_TEST_TARGET [==[${ARG_NAME}]==])
set(ZM_TEST_COST ${cost})
set(ZM_TEST_BY_CASE ${by_case})
set(ZM_TEST_LONGEST [==[${ZM_SUITES_LONGEST}]==])
set(ZM_TEST_BINARY [==[${test_program}]==])
set(ZM_TEST_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_${list_kind}.txt]==])
set(ZM_TEST_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# zm_link_optional(<target> <lib>...): links each library that exists in this build (folders that
# are not written yet are skipped), PUBLIC for a static library, INTERFACE for a headers-only one.
function(zm_link_optional target)
  get_target_property(type ${target} TYPE)
  set(scope PUBLIC)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  elseif(type STREQUAL "EXECUTABLE")
    set(scope PRIVATE)
  endif()
  foreach(lib IN LISTS ARGN)
    if(TARGET ${lib})
      target_link_libraries(${target} ${scope} ${lib})
    endif()
  endforeach()
endfunction()
