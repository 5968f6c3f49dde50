# libofx, the OFX reader of the statement import: LIBOFX_INCLUDE_DIR and
# LIBOFX_LIBRARY. A find module of its own, so that a configure can be told to
# ignore it (CMAKE_DISABLE_FIND_PACKAGE_LibOFX) as it can GoogleTest.
find_path(LIBOFX_INCLUDE_DIR libofx/libofx.h)
find_library(LIBOFX_LIBRARY ofx)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(LibOFX REQUIRED_VARS LIBOFX_LIBRARY LIBOFX_INCLUDE_DIR)
mark_as_advanced(LIBOFX_INCLUDE_DIR LIBOFX_LIBRARY)
