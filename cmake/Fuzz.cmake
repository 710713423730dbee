# The fuzz targets. Each is a check of one reader (tests/<area>/fuzz/<Name>Fuzz.cpp) run on any
# bytes; its seed corpus (tests/<area>/corpus) is replayed through the same check as an ordinary
# test, and with ZM_FUZZ each becomes a libFuzzer program fuzz-<target> (built by scripts/fuzz).
set(ZM_FUZZ_TARGETS "")

# zm_fuzz_target(NAME <target> [CHECK <source>] MAIN <source> DEPS <target>...)
#   The check as library zm_fuzz_<target> (headers only without CHECK), and fuzz-<target>.
function(zm_fuzz_target)
  cmake_parse_arguments(ARG "" "NAME;CHECK;MAIN" "DEPS" ${ARGN})
  if(ARG_CHECK)
    add_library(zm_fuzz_${ARG_NAME} STATIC "${PROJECT_SOURCE_DIR}/${ARG_CHECK}")
    target_include_directories(zm_fuzz_${ARG_NAME} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(zm_fuzz_${ARG_NAME} PUBLIC ${ARG_DEPS})
  else()
    add_library(zm_fuzz_${ARG_NAME} INTERFACE)
    target_include_directories(zm_fuzz_${ARG_NAME} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(zm_fuzz_${ARG_NAME} INTERFACE ${ARG_DEPS})
  endif()
  if(ZM_FUZZ)
    add_executable(fuzz-${ARG_NAME} "${PROJECT_SOURCE_DIR}/${ARG_MAIN}")
    target_link_libraries(fuzz-${ARG_NAME} PRIVATE zm_fuzz_${ARG_NAME})
    target_link_options(fuzz-${ARG_NAME} PRIVATE -fsanitize=fuzzer)
  endif()
  set(ZM_FUZZ_TARGETS ${ZM_FUZZ_TARGETS} ${ARG_NAME} PARENT_SCOPE)
endfunction()

zm_fuzz_target(NAME record MAIN tests/engine/json/fuzz/RecordFuzzMain.cpp
               DEPS zm_engine_json)
zm_fuzz_target(NAME driver CHECK tests/engine/driver/fuzz/DriverFuzz.cpp MAIN tests/engine/driver/fuzz/DriverFuzzMain.cpp
               DEPS zm_content zm_engine_driver zm_battle zm_shoot zm_account)
zm_fuzz_target(NAME rules CHECK tests/battle/rules/fuzz/RulesFuzz.cpp MAIN tests/battle/rules/fuzz/RulesFuzzMain.cpp
               DEPS zm_battle_cli)
zm_fuzz_target(NAME server CHECK tests/server/fuzz/ServerFuzz.cpp MAIN tests/server/fuzz/ServerFuzzMain.cpp
               DEPS zm_server)

zm_tests(NAME test_fuzz_corpora DIRS tests/fuzz DEPS zm_fuzz_driver zm_fuzz_rules zm_fuzz_server)
