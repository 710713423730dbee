# The browser build (emscripten): the same targets as cmake/Dependencies.cmake, from the WebAssembly
# libraries that web/libs/build-libs made out of Debian's sources (ZM_WEB_PREFIX), and the browser's
# own services in place of the desktop's system libraries.
set(ZM_WEB_PREFIX "" CACHE PATH "Folder of the WebAssembly libraries (web/libs/build-libs prints it)")
if(NOT ZM_WEB_PREFIX OR NOT EXISTS "${ZM_WEB_PREFIX}/.complete")
  message(FATAL_ERROR "ZM_WEB_PREFIX must name the libraries built by web/libs/build-libs (scripts/build-web does both)")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${ZM_WEB_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${ZM_WEB_PREFIX}")

# Sources whose web variants have other names (see zm_platform_sources).
set(ZM_DESKTOP_ONLY_SOURCES engine/render/FontFacesFontconfig.cpp)
# Folders that have no place in a browser: the game server and the native benchmarks.
set(ZM_SKIP_MODULE_DIRS server bench)
# Test files left out of the browser build: death tests need fork, which WebAssembly has not; the
# pinned computer battles hold the draws of libstdc++'s uniform_int_distribution, whose algorithm
# the standard leaves to each library (libc++ draws other numbers from the same seed).
set(ZM_WEB_TEST_EXCLUDES tests/engine/json/RecordCorpusTest.cpp tests/battle/rules/RowAgentTest.cpp)
# The unit suites built as WebAssembly and run under node.
set(ZM_WEB_TEST_SUITES test_engine test_battle_rules)

# libc++ 13 has coroutines only as <experimental/coroutine> (cmake/web/include/coroutine maps them) and
# no floating-point from_chars/to_chars (fast_float and fmt stand in, in the few places that parse).
set(ZM_WEB_FLAGS -fexceptions -Wno-deprecated-experimental-coroutine)
add_compile_options(${ZM_WEB_FLAGS})
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/cmake/web/include")
add_compile_definitions(FMT_HEADER_ONLY SPDLOG_HEADER_ONLY SPDLOG_NO_THREAD_ID SPDLOG_NO_TLS)

find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(box2d CONFIG REQUIRED)
foreach(t SDL2::SDL2 SDL2_ttf::SDL2_ttf SDL2_mixer::SDL2_mixer SDL2_image::SDL2_image)
  if(NOT TARGET ${t})
    string(REPLACE "::" ";" parts "${t}")
    list(GET parts 0 base)
    add_library(${t} ALIAS ${base}::${base}-static)
  endif()
endforeach()

function(zm_web_interface name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBS;DEFINES;LINK" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(ARG_INCLUDES)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDES}")
  endif()
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARG_LIBS}"
                        INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}" INTERFACE_LINK_OPTIONS "${ARG_LINK}")
endfunction()

# Header-only libraries from the machine's -dev packages, copied into a folder of their own so that
# the rest of /usr/include (the desktop's SDL, for one) stays out of sight.
set(ZM_WEB_HEADERS "${CMAKE_BINARY_DIR}/web-headers")
foreach(dir spdlog fmt CLI fast_float)
  if(NOT EXISTS "${ZM_WEB_HEADERS}/${dir}")
    file(COPY "/usr/include/${dir}" DESTINATION "${ZM_WEB_HEADERS}")
  endif()
endforeach()
# nlohmann::json in a folder of its own, on the include path of the targets that link it only (the
# engine's JSON, core and driver, privately): an include of it anywhere else fails here, where on the
# desktop /usr/include would let it pass. A copy that older build folders hold among the shared
# headers goes.
file(REMOVE_RECURSE "${ZM_WEB_HEADERS}/nlohmann")
set(ZM_WEB_JSON_HEADERS "${CMAKE_BINARY_DIR}/web-headers-json")
if(NOT EXISTS "${ZM_WEB_JSON_HEADERS}/nlohmann")
  file(COPY "/usr/include/nlohmann" DESTINATION "${ZM_WEB_JSON_HEADERS}")
endif()
# Every file sees them: the <charconv> above is made of fast_float and fmt.
include_directories(SYSTEM "${ZM_WEB_HEADERS}")
zm_web_interface(spdlog::spdlog INCLUDES "${ZM_WEB_HEADERS}")
zm_web_interface(nlohmann_json::nlohmann_json INCLUDES "${ZM_WEB_JSON_HEADERS}")
zm_web_interface(CLI11::CLI11 INCLUDES "${ZM_WEB_HEADERS}")
zm_web_interface(Threads::Threads)
zm_web_interface(SQLite::SQLite3 INCLUDES "${ZM_WEB_PREFIX}/include" LIBS "${ZM_WEB_PREFIX}/lib/libsqlite3.a")
zm_web_interface(PkgConfig::SODIUM INCLUDES "${ZM_WEB_PREFIX}/include" LIBS "${ZM_WEB_PREFIX}/lib/libsodium.a")
# The browser's services stand in for the desktop's libraries: its fetch for libcurl, the page's
# font files for fontconfig, libsodium for OpenSSL's Base64; MD5 has its own small implementation
# (engine/net/digest/Md5_web.cpp).
zm_web_interface(CURL::libcurl LINK "-sFETCH=1")
zm_web_interface(OpenSSL::Crypto INCLUDES "${ZM_WEB_PREFIX}/include" LIBS "${ZM_WEB_PREFIX}/lib/libsodium.a")
zm_web_interface(OpenSSL::SSL)
zm_web_interface(Fontconfig::Fontconfig)
zm_web_interface(Boost::boost)

if(ZM_BUILD_TESTS)
  find_package(GTest CONFIG REQUIRED)
  # The test programs run under node (without node 20's own fetch, which cannot load a local .wasm).
  find_program(ZM_WEB_NODE node REQUIRED)
endif()

# Every program reaches SDL's text input through the page's text box (engine/input/TextInput_web.cpp).
add_link_options(-Wl,--wrap=SDL_StartTextInput -Wl,--wrap=SDL_StopTextInput -Wl,--wrap=SDL_SetTextInputRect)

# zm_web_page(<target>): the game as a page in <build>/site: zenmoor.js, .wasm and .data (the font
# subset), the page and its script beside them, each also gzipped, and the whole font for later.
function(zm_web_page target)
  set(site "${CMAKE_BINARY_DIR}/site")
  set(fonts "${CMAKE_BINARY_DIR}/fonts")
  # Debian's python3, which has fontTools (python3-fonttools).
  find_program(ZM_WEB_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
  # The subset follows the game's texts; the tool rewrites its output only when their characters change.
  add_custom_target(${target}_fonts
    COMMAND "${ZM_WEB_PYTHON}" "${PROJECT_SOURCE_DIR}/web/tools/font-subset" --sources "${PROJECT_SOURCE_DIR}"
            --out "${fonts}" --full "${site}/fonts/full"
    BYPRODUCTS "${fonts}/zenmoor-regular.otf" "${fonts}/zenmoor-bold.otf" "${site}/fonts/full/zenmoor-full.otf"
    COMMENT "Font subset for the game's texts" VERBATIM)
  add_dependencies(${target} ${target}_fonts)
  # '$' in a setting does not survive CMake and ninja: the settings go in a response file.
  file(WRITE "${CMAKE_BINARY_DIR}/web-link.rsp"
       "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['$autoResumeAudioContext','$dynCall']\n")
  set(exported _main _zm_drive _zm_web_full_font_ready _zm_web_text_commit _zm_web_text_compose _zm_web_text_key)
  list(JOIN exported "," exported)
  target_link_options(${target} PRIVATE
    "@${CMAKE_BINARY_DIR}/web-link.rsp" -lidbfs.js -sENVIRONMENT=web -sEXIT_RUNTIME=0
    "-sEXPORTED_FUNCTIONS=${exported}" "-sEXPORTED_RUNTIME_METHODS=ccall,cwrap,FS,UTF8ToString"
    "--js-library=${PROJECT_SOURCE_DIR}/web/zenmoor-library.js" "--pre-js=${PROJECT_SOURCE_DIR}/web/zenmoor-pre.js"
    "--preload-file=${fonts}@/fonts")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
               "${PROJECT_SOURCE_DIR}/web/zenmoor-library.js" "${PROJECT_SOURCE_DIR}/web/zenmoor-pre.js"
               "${fonts}/zenmoor-regular.otf" "${fonts}/zenmoor-bold.otf")
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${site}")
  set(page_files index.html zenmoor-page.js zenmoor-page.css)
  set(copies "")
  foreach(f IN LISTS page_files)
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different "${PROJECT_SOURCE_DIR}/web/${f}" "${site}/${f}")
  endforeach()
  add_custom_command(TARGET ${target} POST_BUILD ${copies}
    COMMAND gzip -9 -k -f "${site}/${target}.js" "${site}/${target}.wasm" "${site}/${target}.data"
    COMMENT "The page in ${site}" VERBATIM)
endfunction()

# The browser build's own additions to the standard library, tested under node like the other suites
# (registered once the test helpers are defined).
if(ZM_BUILD_TESTS)
  list(APPEND ZM_WEB_TEST_SUITES test_web_platform)
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL zm_tests NAME test_web_platform DIRS tests/web/unit)
endif()
