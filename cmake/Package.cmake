# The Debian package, made by CPack's DEB generator from the same install
# rules as `cmake --install` (scripts/package.sh runs it). CPack packages the
# layout that is already built and tested here instead of describing the build
# a second time in a debian/ folder; its Depends on libraries come from
# dpkg-shlibdeps reading the binaries.
#
# Included at the end of the top-level CMakeLists, after cmake/Install.cmake.

# What Debian keeps for every package: the changelog and the copyright,
# compressed where Debian compresses them.
set(pj_doc_out "${CMAKE_BINARY_DIR}/doc")
file(MAKE_DIRECTORY "${pj_doc_out}")
add_custom_command(
  OUTPUT "${pj_doc_out}/changelog.gz"
  COMMAND sh -c "gzip -9n -c '${PROJECT_SOURCE_DIR}/packaging/debian/changelog' > '${pj_doc_out}/changelog.gz'"
  DEPENDS "${PROJECT_SOURCE_DIR}/packaging/debian/changelog"
  VERBATIM)
add_custom_target(pj_package_docs ALL DEPENDS "${pj_doc_out}/changelog.gz")
install(FILES "${pj_doc_out}/changelog.gz" "${PROJECT_SOURCE_DIR}/packaging/debian/copyright"
        DESTINATION share/doc/picjester)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME picjester)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Picjester developers")
set(CPACK_PACKAGE_CONTACT "Picjester developers <picjester@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "novelty photo composites from templates with holes")
# The extended description: CPack puts the summary above it as the synopsis,
# indents its lines and marks the empty line between paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Picjester puts photos into the holes of a template picture (each hole a
grey-scale mask), where they are moved, zoomed, rotated, mirrored and
colour-adjusted; photos showing a face are placed with the face in the
hole. Up to three captions go over the picture, which is saved as JPEG,
PNG, BMP, TIFF or GIF, printed or handed to the mail program.

Template authors draw the holes of their own templates with lasso and
brush tools. picjester-render writes saved compositions and whole
batches of photos without a display.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the binaries cannot name, because Qt and fontconfig load it at run
# time: the TIFF picture plug-in, the caption and skin fonts. The libraries
# themselves are added by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-image-formats-plugins, fonts-lato, fonts-liberation2")
# The webcam's video and the mail and help hand-offs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-good, xdg-utils")
# The desktop, icon and MIME caches are refreshed by dpkg's triggers.
include(CPack)
