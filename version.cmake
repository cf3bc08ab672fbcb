# The release's number and name are written once: every program includes the
# version.h made here from version.h.in. The number is the project's version
# (CMakeLists.txt), which the fuzz build, a project of its own, is handed.
configure_file(${QUILLET_ROOT}/version.h.in ${CMAKE_BINARY_DIR}/generated/version.h @ONLY)
add_library(quillet_version INTERFACE)
target_include_directories(quillet_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
