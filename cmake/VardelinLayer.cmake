# One static library per layer of src/, linked in the one direction the layers
# may depend on; vardelin_core bundles every non-window-system layer.
function(vardelin_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(ARG_DEPENDS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  endif()
  set_property(GLOBAL APPEND PROPERTY VARDELIN_CORE_LAYERS ${name})
endfunction()

# A GoogleTest executable registered with CTest.
function(vardelin_test_suite name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vardelin_test_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VARDELIN_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
