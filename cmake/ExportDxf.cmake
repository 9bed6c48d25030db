# exportdxf_library(NAME DIR [SUBDIRS ...] [DEPS ...]): a static library from
# the .cpp files directly in DIR and in each SUBDIR of it (a part with a folder
# of its own, such as one database engine). Headers directly in DIR or a
# SUBDIR are the public interface; anything under a detail folder is private.
function(exportdxf_library name dir)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;DEPS" ${ARGN})
  set(globs ${dir}/*.cpp ${dir}/detail/*.cpp)
  foreach(sub ${ARG_SUBDIRS})
    list(APPEND globs ${dir}/${sub}/*.cpp ${dir}/${sub}/detail/*.cpp)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${globs})
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # A folder whose code is not written yet: headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# exportdxf_tests(NAME DIR [SUBDIRS ...] [DEPS ...] [SIZE_BOUND Suite.Test ...]):
# one GoogleTest executable from the .cpp files in DIR and its SUBDIRS,
# registered with CTest. The SIZE_BOUND tests do work of a size that takes a
# linear algorithm a second or less and a quadratic one hours; their limit of
# EXPORTDXF_SIZE_BOUND_TIMEOUT seconds is what fails a quadratic version.
set(EXPORTDXF_SIZE_BOUND_TIMEOUT 60)
function(exportdxf_tests name dir)
  cmake_parse_arguments(ARG "" "" "SUBDIRS;DEPS;SIZE_BOUND" ${ARGN})
  set(globs ${dir}/*.cpp)
  foreach(sub ${ARG_SUBDIRS})
    list(APPEND globs ${dir}/${sub}/*.cpp)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${globs})
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  include(GoogleTest)
  set(environment ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARG_SIZE_BOUND)
    list(JOIN ARG_SIZE_BOUND ":" bounded)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${bounded}"
      PROPERTIES ${environment} TIMEOUT 300)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${bounded}"
      PROPERTIES ${environment} TIMEOUT ${EXPORTDXF_SIZE_BOUND_TIMEOUT})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${environment} TIMEOUT 300)
  endif()
endfunction()
