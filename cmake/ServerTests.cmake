# Tests against a throw-away PostgreSQL server that CTest starts before them
# (fixture "pg") and stops after them, whatever their outcome. Included from
# tests/CMakeLists.txt.
set(EXPORTDXF_PG_DIR ${CMAKE_BINARY_DIR}/pgserver)
add_test(NAME PgServerStart
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/support/pgserver.sh start ${EXPORTDXF_PG_DIR}
                 ${PROJECT_SOURCE_DIR}/src/data/schema/postgresql.sql)
add_test(NAME PgServerStop
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/support/pgserver.sh stop ${EXPORTDXF_PG_DIR})
set_tests_properties(PgServerStart PROPERTIES FIXTURES_SETUP pg TIMEOUT 120)
set_tests_properties(PgServerStop PROPERTIES FIXTURES_CLEANUP pg)

# exportdxf_server_tests(NAME DIR [DEPS ...]): like exportdxf_tests, for tests
# that need the PostgreSQL test server (the CTest fixture "pg", whose folder
# is EXPORTDXF_PG_DIR). They run one at a time: they share the server's tables.
function(exportdxf_server_tests name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE EXPORTDXF_PG_DIR="${EXPORTDXF_PG_DIR}"
                                            EXPORTDXF_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               FIXTURES_REQUIRED pg RESOURCE_LOCK pg TIMEOUT 300)
endfunction()

exportdxf_server_tests(data_server_tests ${PROJECT_SOURCE_DIR}/tests/data/odbc/server
                       DEPS data_factory)
exportdxf_server_tests(app_core_server_tests ${PROJECT_SOURCE_DIR}/tests/app/core/server
                       DEPS app_core data_factory)
exportdxf_server_tests(app_server_tests ${PROJECT_SOURCE_DIR}/tests/app/server DEPS platform)
# They start the program and the settings tool as built.
add_dependencies(app_server_tests ExportDxf ErrorInfo ExportDxfSettings)

# A network that vanishes: each test runs in a network namespace of its own
# (unshare -n, which needs root, as the test command runs) with a server of
# its own in it, and drops that server's packets with nftables.
add_executable(network_loss_tests ${PROJECT_SOURCE_DIR}/tests/app/netloss/network_loss_test.cpp)
target_include_directories(network_loss_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(network_loss_tests PRIVATE platform GTest::gtest)
target_compile_definitions(network_loss_tests PRIVATE EXPORTDXF_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(network_loss_tests ExportDxf ErrorInfo ExportDxfSettings)
foreach(t ARunWhoseNetworkVanishesEndsWithAMessageAndRegistersNothingTwice
          AServerThatVanishedBeforeTheRunIsReportedWithinTheLoginTimeout)
  add_test(NAME NetworkLossTest.${t}
           COMMAND unshare -n $<TARGET_FILE:network_loss_tests> --gtest_filter=NetworkLossTest.${t})
  set_tests_properties(NetworkLossTest.${t} PROPERTIES TIMEOUT 240)
endforeach()
