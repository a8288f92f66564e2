# Helpers shared by every folder of the build.

# vezud_library(NAME SOURCES ... [DEPS ...])
function(vezud_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  # Folders add their sources with target_sources(); an empty start needs a language hint.
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# Seconds a test case may run before CTest stops it: a hang fails quickly. The slowest honest case (a player
# loop test in the sanitizer build on two cores) needs a few seconds.
set(VEZUD_TEST_TIMEOUT 30)

# vezud_test(NAME LABEL label SOURCES ... [DEPS ...] [TIMEOUT seconds] [EXCLUDE pattern])
# One GoogleTest executable; each test case becomes a CTest test carrying the label. EXCLUDE (a --gtest_filter
# pattern) keeps cases out of CTest that other cases run in a process of their own.
function(vezud_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT;EXCLUDE" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vezud_testing GTest::gtest_main)
  set(timeout ${VEZUD_TEST_TIMEOUT})
  if(ARG_TIMEOUT)
    set(timeout ${ARG_TIMEOUT})
  endif()
  set(filter)
  if(ARG_EXCLUDE)
    set(filter TEST_FILTER "-${ARG_EXCLUDE}")
  endif()
  set(environment)
  if(VEZUD_SANITIZE)
    # Thread-local blocks of libraries loaded at run time are not tracked: the leak check could fault walking
    # those of the GL driver's threads at exit.
    set(environment ENVIRONMENT
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan-suppressions.txt:intercept_tls_get_addr=0")
  endif()
  gtest_discover_tests(${name}
    ${filter}
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${timeout} ${environment}
    DISCOVERY_TIMEOUT 60)
endfunction()

include(GoogleTest)

# The AddressSanitizer options under which the scripting runtime runs in the sanitizer build: its own signal
# handlers stay in place and its allocations are not reported as leaks.
set(VEZUD_MONO_ASAN_OPTIONS "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:allow_user_segv_handler=1:detect_leaks=0")

# vezud_mono_host(TARGET)
# An executable that hosts the scripting runtime: in the sanitizer build it carries those options as its defaults.
function(vezud_mono_host target)
  if(VEZUD_SANITIZE)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Runtime/Mono/MonoHostSanitizerOptions.cpp)
  endif()
endfunction()

# vezud_csharp_assembly(TARGET OUTPUT path SOURCES ... [REFERENCES dll ...])
# Compiles C# with mcs for the 4.x profile, with debug symbols (path.mdb) for file and line in stack traces.
if(VEZUD_WERROR)
  set(VEZUD_MCS_WERROR -warnaserror+)
endif()
function(vezud_csharp_assembly target)
  cmake_parse_arguments(ARG "" "OUTPUT" "SOURCES;REFERENCES" ${ARGN})
  set(references)
  foreach(reference ${ARG_REFERENCES})
    list(APPEND references "-r:${reference}")
  endforeach()
  get_filename_component(folder ${ARG_OUTPUT} DIRECTORY)
  add_custom_command(OUTPUT ${ARG_OUTPUT} ${ARG_OUTPUT}.mdb
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${MCS_EXECUTABLE} -nologo -target:library -sdk:4.5 -debug ${VEZUD_MCS_WERROR} -out:${ARG_OUTPUT}
            ${references} ${ARG_SOURCES}
    DEPENDS ${ARG_SOURCES} ${ARG_REFERENCES}
    COMMENT "Building ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
endfunction()
