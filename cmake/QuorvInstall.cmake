# cmake --install BUILD --prefix PREFIX: the program, its module and libraries, the samples,
# the documentation, a man page and the CMake package that gives builds quorv_export().
#
#   PREFIX/bin/quorv
#   PREFIX/lib/quorv/QuorvExport.dle, libquorvhostsdk.so, libquorvplatform.so, libquorvassimp.so
#   PREFIX/lib/cmake/quorv/quorvConfig.cmake, quorvConfigVersion.cmake, quorvExport.cmake
#   PREFIX/share/quorv/examples/walker.glb, two-bones.json, cmake/ (its art/ too)
#   PREFIX/share/quorv/blender/ and io_scene_quorv.zip: the Blender add-on (blender/CMakeLists.txt)
#   PREFIX/share/doc/quorv/*.md, PREFIX/share/man/man1/quorv.1
#
# The module and the libraries it shares with the program live in a folder of their own, not in
# lib/ itself: they are quorv's parts, not libraries for other programs to link. The run paths
# are relative, so the tree works wherever it is put (and moved): the program finds its
# libraries in $ORIGIN/../lib/quorv, the module and the libraries find each other in $ORIGIN.
# The path is written out (lib, not a multiarch libdir) because the run path depends on it.
# Test programs and the fake modules the tests load are never installed.
include(CMakePackageConfigHelpers)

set(QUORV_INSTALL_LIBDIR "lib/quorv")
set(QUORV_INSTALL_CMAKEDIR "lib/cmake/quorv")
set(QUORV_INSTALL_DATADIR "share/quorv")

set_target_properties(quorv PROPERTIES INSTALL_RPATH "$ORIGIN/../${QUORV_INSTALL_LIBDIR}")
set_target_properties(QuorvExport quorv_hostsdk quorv_platform PROPERTIES INSTALL_RPATH "$ORIGIN")
# These are built with the run paths they are installed with, which hold in the build tree too
# (BUILD/lib/quorv leads to BUILD/bin). Otherwise CMake pads the build tree's run path with
# empty entries, room to rewrite it at install, and the loader reads an empty entry as the
# current directory: every library would be looked for there first.
set_target_properties(quorv QuorvExport quorv_hostsdk quorv_platform quorvassimp PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
file(CREATE_LINK ../bin "${CMAKE_BINARY_DIR}/${QUORV_INSTALL_LIBDIR}" SYMBOLIC)

install(TARGETS quorv RUNTIME DESTINATION bin)
install(TARGETS QuorvExport quorv_hostsdk quorv_platform quorvassimp LIBRARY DESTINATION "${QUORV_INSTALL_LIBDIR}")

install(FILES examples/walker.glb examples/two-bones.json DESTINATION "${QUORV_INSTALL_DATADIR}/examples")
install(FILES examples/cmake/CMakeLists.txt DESTINATION "${QUORV_INSTALL_DATADIR}/examples/cmake")
install(FILES examples/cmake/art/rider.gltf examples/cmake/art/rider.bin examples/cmake/art/walker.quorv.json
        DESTINATION "${QUORV_INSTALL_DATADIR}/examples/cmake/art")

file(GLOB quorv_docs "${PROJECT_SOURCE_DIR}/docs/*.md")
install(FILES ${quorv_docs} README.md DESTINATION share/doc/quorv)
install(FILES docs/quorv.1 DESTINATION share/man/man1)

write_basic_package_version_file("${PROJECT_BINARY_DIR}/quorvConfigVersion.cmake"
                                 VERSION "${PROJECT_VERSION}" COMPATIBILITY SameMajorVersion)
install(FILES cmake/quorvConfig.cmake cmake/quorvExport.cmake "${PROJECT_BINARY_DIR}/quorvConfigVersion.cmake"
        DESTINATION "${QUORV_INSTALL_CMAKEDIR}")
