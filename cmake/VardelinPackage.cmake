# The Debian package, made by CPack from the install rules (scripts/package
# runs it). The files go below /usr whatever prefix the build was configured
# with; dpkg-shlibdeps works out the library packages the programs need.

set(VARDELIN_PACKAGE_MAINTAINER "The Vardelin developers <developers@vardelin.invalid>"
    CACHE STRING "The Maintainer line of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vardelin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vardelin developers")
set(CPACK_PACKAGE_CONTACT ${VARDELIN_PACKAGE_MAINTAINER})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rig a character mesh and export it as an animated FlexModel")
set(CPACK_PACKAGE_DESCRIPTION
"Vardelin turns a static character mesh (Wavefront OBJ, 3DS, MD2, DirectX)
into an animated skeletal FlexModel (.fm): it fits a fixed 38-joint skeleton
into the mesh, binds its triangles to the bones and exports one frame for
each pose of a pose file.

The package holds the Qt desktop tool (vardelin), the same commands without
a window (vardelin-batch), a converter from one frame of a .fm file to OBJ
(fmtoobj), a converter from BVH motion capture to pose files (bvh2spz) and
sample files.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VARDELIN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its window-system plugins at run time, so no linked library
# names them; without them the window cannot open.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
