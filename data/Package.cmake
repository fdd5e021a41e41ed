# The Debian package, made by CPack's DEB generator from the install rules of
# the build it is run in (scripts/package), so that the package carries the
# very programs the tests ran on.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The programs are stripped as dh_strip strips them, the compiler's notes included.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripPrograms.cmake)
set(CPACK_PACKAGE_CONTACT "${BRV_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "total machining error of a batch of parts")
# CPack puts the summary above this as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "BRV is a desktop calculator for machining engineers and students. From
the measured diameters of 15 to 25 parts of one batch and the drawing's
limit sizes it shows the tolerance field, the mean size, the sample
standard deviation and the scatter field 6S, taken as the total machining
error, and draws how the sizes scatter against the tolerance field. The
window is in Ukrainian.
.
brv-report computes many batches from files without a window, with
capability figures (Pp, Ppk, expected shares outside the limits,
Shapiro-Wilk) for each batch and, across the batches of a series,
X-bar and S control charts with Cp, Cpk, Pp and Ppk, as text, JSON or
CSV, with PNG charts and a PDF report.")
include(CPack)
