# sdkdemo_add_library(name [DEPS ...]): a static library of every .cpp in the
# calling folder and its subfolders, with the repository root as include root.
function(sdkdemo_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(pattern ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    # A subsystem whose first classes have not landed yet still links.
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${sources} "namespace { [[maybe_unused]] const int ${name}Empty = 0; }\n")
  endif()
  add_library(${name} STATIC ${sources})
  # Installed, the headers keep their folders under include/lumo.
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<INSTALL_INTERFACE:include/lumo>)
  target_compile_features(${name} PUBLIC cxx_std_17)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE $<BUILD_INTERFACE:project_warnings>)
endfunction()

# sdkdemo_add_test(name SOURCES ... LIBS ... [GUI] [ALONE]): a GoogleTest executable
# registered with CTest. GUI tests get a main that starts JUCE's message loop. ALONE tests
# run while no other test does (the display's keyboard focus is one for all windows).
function(sdkdemo_add_test name)
  cmake_parse_arguments(ARG "GUI;ALONE" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest project_warnings)
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE test_support_gui)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  set(alone FALSE)
  if(ARG_ALONE)
    set(alone TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120
    PROPERTIES RUN_SERIAL ${alone} LABELS "${ARG_LABELS}")
endfunction()
