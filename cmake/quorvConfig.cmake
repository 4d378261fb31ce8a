# find_package(quorv): the installed quorv program and its exporter module, and the function
# quorv_export() that turns scenes into the engine's files as part of a build.
#
#   QUORV_PROGRAM   the quorv program (also the imported target quorv::quorv)
#   QUORV_MODULE    the exporter module it loads (QuorvExport.dle)
#
# This file lies in PREFIX/lib/cmake/quorv/; everything is found from there, so an installed
# tree can be moved.
get_filename_component(_quorv_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
set(QUORV_PROGRAM "${_quorv_prefix}/bin/quorv")
set(QUORV_MODULE "${_quorv_prefix}/lib/quorv/QuorvExport.dle")
unset(_quorv_prefix)

if(NOT EXISTS "${QUORV_PROGRAM}" OR NOT EXISTS "${QUORV_MODULE}")
  set(quorv_FOUND FALSE)
  set(quorv_NOT_FOUND_MESSAGE "quorv's program or module is missing beside ${CMAKE_CURRENT_LIST_FILE}")
  return()
endif()

if(NOT TARGET quorv::quorv)
  add_executable(quorv::quorv IMPORTED)
  set_target_properties(quorv::quorv PROPERTIES IMPORTED_LOCATION "${QUORV_PROGRAM}")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/quorvExport.cmake")
