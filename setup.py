# SPDX-License-Identifier: BSD-3-Clause
"""Builds the extensions lorvane._ufuncs and lorvane._companion with the
library's own CMake build.

The metadata is in pyproject.toml. The extension is configured and built by
CMake (targets lorvane_ufuncs and lorvane_companion_ufuncs: the ufuncs
linking the static libraries, with the library's numerics options) in setuptools' temporary directory, and
copied where setuptools expects it. CMake's output is shown as it runs, so
a failure shows its cause; the two usual ones, a Python without NumPy and
missing Python headers, are named before CMake starts (NumPy as soon as
setup.py runs, so that pip's metadata step already names it).

CMAKE_BUILD_PARALLEL_LEVEL sets the number of compile jobs (default: all
cores); CMAKE_GENERATOR the generator (default: Ninja if installed).
"""
import glob
import os
import shutil
import subprocess
import sys
import sysconfig

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))


class BuildError(SystemExit):
    pass


def check_numpy():
    try:
        import numpy
    except ImportError as error:
        raise BuildError(
            "lorvane: NumPy is missing. The extension lorvane._ufuncs is built against NumPy's C API, "
            "but %s cannot import numpy (%s).\n"
            "Install it for this Python and build again:\n"
            "  Debian/Ubuntu: sudo apt-get install python3-numpy, and make the virtual environment with "
            "'python3 -m venv --system-site-packages ENV' so that it sees Debian's NumPy;\n"
            "  elsewhere: python3 -m pip install numpy (then keep --no-build-isolation, or drop it to let "
            "pip fetch NumPy for the build)." % (sys.executable, error))
    return numpy.__version__


def check_python_headers():
    include = sysconfig.get_paths()["include"]
    if not os.path.isfile(os.path.join(include, "Python.h")):
        raise BuildError(
            "lorvane: Python's C headers are missing: %s has no Python.h. Install them "
            "(Debian/Ubuntu: sudo apt-get install python3-dev) and build again." % include)


# Each extension module and the CMake target that builds it.
CMAKE_TARGETS = {"lorvane._ufuncs": "lorvane_ufuncs", "lorvane._companion": "lorvane_companion_ufuncs"}


class CMakeBuildExt(build_ext):
    def build_extension(self, ext):
        check_python_headers()
        if shutil.which("cmake") is None:
            raise BuildError("lorvane: CMake is missing (Debian/Ubuntu: sudo apt-get install cmake g++).")
        build_dir = os.path.join(os.path.abspath(self.build_temp), "cmake")
        generator = []
        if not os.environ.get("CMAKE_GENERATOR") and shutil.which("ninja") and \
                not os.path.exists(os.path.join(build_dir, "CMakeCache.txt")):
            generator = ["-G", "Ninja"]
        configure = ["cmake", "-S", ROOT, "-B", build_dir] + generator + [
            "-DCMAKE_BUILD_TYPE=Release",
            "-DLORVANE_BUILD_TESTS=OFF", "-DLORVANE_BUILD_BENCH=OFF", "-DLORVANE_BUILD_TOOLS=OFF",
            "-DLORVANE_INSTALL=OFF", "-DLORVANE_BUILD_PYTHON=ON",
            "-DLORVANE_REQUIRE_PYTHON_EXTENSION=ON",
            "-DPython3_EXECUTABLE=" + sys.executable,
        ]
        build = ["cmake", "--build", build_dir, "--target", CMAKE_TARGETS[ext.name]]
        if not os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL"):
            build += ["--parallel", str(os.cpu_count() or 1)]
        for command in (configure, build):
            print(" ".join(command), flush=True)
            if subprocess.call(command) != 0:
                raise BuildError("lorvane: '%s' failed; its output above says why." % " ".join(command[:2]))
        module = ext.name.rsplit(".", 1)[1]
        built = glob.glob(os.path.join(build_dir, "python", "lorvane", module + "*" + (
            sysconfig.get_config_var("EXT_SUFFIX") or ".so")))
        if len(built) != 1:
            raise BuildError("lorvane: CMake built no single extension in %s (found %s)" % (
                os.path.join(build_dir, "python", "lorvane"), built))
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(built[0], target)


# Before anything else, so that pip's first step (the metadata) already
# names a missing NumPy instead of failing later to resolve the dependency.
check_numpy()

setup(
    ext_modules=[Extension(name, sources=[]) for name in CMAKE_TARGETS],
    cmdclass={"build_ext": CMakeBuildExt},
)
