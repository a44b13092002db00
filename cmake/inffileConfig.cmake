# find_package(inffile) gives the imported target inffile::inffile: the
# shared object, with the folder of <inffile.h> on its include path.
include("${CMAKE_CURRENT_LIST_DIR}/inffileTargets.cmake")
