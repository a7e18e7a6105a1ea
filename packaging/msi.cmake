# The Windows Installer package for school labs, Torvane-<version>-x64.msi (-x86.msi from a
# 32-bit tree), written by the package target beside the zip: CPack's External generator stages
# the same install tree and runs packaging/build-msi.cmake on it, which builds the package with
# Debian's wixl.
list(APPEND CPACK_GENERATOR External)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${packaging_dir}/build-msi.cmake)
set(CPACK_TORVANE_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_TORVANE_PUBLISHER "${TORVANE_PUBLISHER}")
set(CPACK_TORVANE_PUBLISHER_URL "${TORVANE_PUBLISHER_URL}")
set(CPACK_TORVANE_CAPTION "${TORVANE_CAPTION}")
