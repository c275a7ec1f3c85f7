# SPDX-License-Identifier: BSD-3-Clause
# The project's version; CMake checks at configure time that it is the one
# of project() in CMakeLists.txt.
__version__ = "1.0.0"
