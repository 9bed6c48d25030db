# Fails when a file includes a detail/ header of a library other than its own.
# A library's detail/ headers are for its own sources (src/<library>/ and its
# detail/ folder, not the folders below it: they are other libraries) and its
# own tests (tests/<library>/ and below). Everything else includes the
# library's public headers. Run by CTest as PrivateHeadersStayPrivate:
#   cmake -DSOURCE_DIR=<repository> -P CheckPrivateHeaders.cmake
file(GLOB_RECURSE files
     ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h
     ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/fuzz/*.cpp ${SOURCE_DIR}/fuzz/*.h)
set(offenders "")
foreach(file ${files})
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
  get_filename_component(dir ${rel} DIRECTORY)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/detail/")
  foreach(line ${includes})
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)/detail/.*$" "\\1" owner "${line}")
    set(own FALSE)
    if(dir MATCHES "^src/(.*)$")
      string(REGEX REPLACE "/detail$" "" library "${CMAKE_MATCH_1}")
      if(library STREQUAL owner)
        set(own TRUE)
      endif()
    elseif(dir STREQUAL "tests/${owner}" OR dir MATCHES "^tests/${owner}/")
      set(own TRUE)
    endif()
    if(NOT own)
      string(STRIP "${line}" line)
      string(APPEND offenders "\n  ${rel}: ${line}")
    endif()
  endforeach()
endforeach()
if(offenders)
  message(FATAL_ERROR "Private headers included from outside their library:${offenders}")
endif()
