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

# vezud_test(NAME LABEL label SOURCES ... [DEPS ...])
# One GoogleTest executable; each test case becomes a CTest test carrying the label.
function(vezud_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vezud_testing GTest::gtest_main)
  gtest_discover_tests(${name}
    PROPERTIES LABELS ${ARG_LABEL}
    DISCOVERY_TIMEOUT 60)
endfunction()

include(GoogleTest)

# vezud_csharp_assembly(TARGET OUTPUT path SOURCES ... [REFERENCES dll ...])
# Compiles C# with mcs for the 4.x profile, with debug symbols (path.mdb) for file and line in stack traces.
function(vezud_csharp_assembly target)
  cmake_parse_arguments(ARG "" "OUTPUT" "SOURCES;REFERENCES" ${ARGN})
  set(references)
  foreach(reference ${ARG_REFERENCES})
    list(APPEND references "-r:${reference}")
  endforeach()
  get_filename_component(folder ${ARG_OUTPUT} DIRECTORY)
  add_custom_command(OUTPUT ${ARG_OUTPUT} ${ARG_OUTPUT}.mdb
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${MCS_EXECUTABLE} -nologo -target:library -sdk:4.5 -debug -out:${ARG_OUTPUT} ${references} ${ARG_SOURCES}
    DEPENDS ${ARG_SOURCES} ${ARG_REFERENCES}
    COMMENT "Building ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
endfunction()
