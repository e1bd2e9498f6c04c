# The real ODBC driver libraries that the demo and the tests register by path in their own
# odbcinst.ini. Missing drivers only leave the demo and the tests that need them without one.
set(OZM_ODBC_DRIVER_DIRS /usr/lib/x86_64-linux-gnu/odbc /usr/lib/aarch64-linux-gnu/odbc /usr/lib/odbc
    /usr/lib64 /usr/lib)

function(ozm_find_odbc_driver var)
    find_file(${var} NAMES ${ARGN} PATHS ${OZM_ODBC_DRIVER_DIRS} NO_DEFAULT_PATH)
    if(NOT ${var})
        message(STATUS "ODBC driver not found: ${ARGN}")
        set(${var} "" CACHE FILEPATH "" FORCE)
    endif()
endfunction()

ozm_find_odbc_driver(OZM_SQLITE_ODBC_DRIVER libsqlite3odbc.so)
ozm_find_odbc_driver(OZM_PSQL_ODBC_DRIVER psqlodbca.so)
ozm_find_odbc_driver(OZM_MDB_ODBC_DRIVER libmdbodbc.so)
ozm_find_odbc_driver(OZM_TDS_ODBC_DRIVER libtdsodbc.so)
