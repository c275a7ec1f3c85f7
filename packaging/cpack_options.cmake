# SPDX-License-Identifier: BSD-3-Clause
# Read by cpack once per generator (CPACK_PROJECT_CONFIG_FILE): the .tar.gz
# takes the installed tree as one archive with the licence as
# share/doc/lorvane/LICENSE and a README.txt at its top; each .deb takes one group of components, with
# its copyright and changelog.Debian.gz under /usr/share/doc/<package>.
if(CPACK_GENERATOR STREQUAL "TGZ")
  list(FILTER CPACK_COMPONENTS_ALL EXCLUDE REGEX "_debian_doc$")
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
elseif(CPACK_GENERATOR STREQUAL "DEB")
  list(REMOVE_ITEM CPACK_COMPONENTS_ALL licence archive_readme)
  set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
  # Each package's description starts with its own synopsis
  # (CPACK_DEBIAN_<group>_DESCRIPTION); the project's would be prepended.
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()
