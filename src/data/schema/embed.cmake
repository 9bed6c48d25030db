# The parts database on the embedded engine, part of data_sqlite: its
# procedures (sqliteprocedures.cpp) and its schema, sqlite.sql embedded as a
# byte array (detail/sqliteschema.inc in the build tree), regenerated when the
# file changes.
target_sources(data_sqlite PRIVATE ${CMAKE_CURRENT_LIST_DIR}/sqliteprocedures.cpp)
set(_exportdxf_schema_in ${CMAKE_CURRENT_LIST_DIR}/sqlite.sql)
set(_exportdxf_schema_dir ${CMAKE_BINARY_DIR}/generated/data_sqlite)
set(_exportdxf_schema_out ${_exportdxf_schema_dir}/detail/sqliteschema.inc)
add_custom_command(
  OUTPUT ${_exportdxf_schema_out}
  COMMAND ${CMAKE_COMMAND} -DIN=${_exportdxf_schema_in} -DOUT=${_exportdxf_schema_out}
          -P ${CMAKE_CURRENT_LIST_DIR}/embedfile.cmake
  DEPENDS ${_exportdxf_schema_in} ${CMAKE_CURRENT_LIST_DIR}/embedfile.cmake
  COMMENT "Embedding the SQLite parts database schema")
target_sources(data_sqlite PRIVATE ${_exportdxf_schema_out})
target_include_directories(data_sqlite PRIVATE ${_exportdxf_schema_dir})
