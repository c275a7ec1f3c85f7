# SPDX-License-Identifier: BSD-3-Clause
"""The package as a user reads it: signatures, keyword calls, docstrings and
their examples, the type stub, the public namespace and the version.

CTest sets LORVANE_PROJECT_VERSION to the project's version.
"""
import ast
import doctest
import inspect
import os
import unittest

import lorvane

PARAMETERS = {
    "cdfN": ["x"],
    "BesselK1": ["x"],
    "pdfNIG": ["x", "alpha", "beta", "delta", "mu"],
    "theIntegrand_BS_style": ["alpha", "beta", "delta", "mu", "x"],
    "NIG_Call_BS_style": ["S", "K", "T", "r", "alpha", "beta", "delta", "mu", "upper"],
    "martingale_mu": ["r", "alpha", "beta", "delta"],
    "safe_upper": ["alpha", "beta", "delta", "mu", "T", "tol"],
}
ARGUMENTS = {
    "cdfN": (1.96,),
    "BesselK1": (0.5,),
    "pdfNIG": (0.1, 15.0, -5.0, 0.5, 0.187),
    "theIntegrand_BS_style": (15.0, -5.0, 0.5, 0.187, 0.1),
    "NIG_Call_BS_style": (100.0, 95.0, 0.5, 0.03, 15.0, -5.0, 0.5, 0.187, 3.0),
    "martingale_mu": (0.03, 15.0, -5.0, 0.5),
    "safe_upper": (15.0, -5.0, 0.5, 0.187, 1.0, 1e-10),
}
PUBLIC = set(PARAMETERS) | {"SAFE_UPPER_TOL", "backend", "library_path", "ufuncs", "ctypes_binding"}
# The companion's law and options, and the modules they come from.
PUBLIC |= {"nig", "call", "put", "greeks", "implied_vol", "calibrate", "CalibrationResult", "QuoteWarning",
           "distribution", "options"}
STUB = os.path.join(os.path.dirname(lorvane.__file__), "__init__.pyi")


def available(name):
    return name != "safe_upper" or lorvane.ufuncs is not None


class Signatures(unittest.TestCase):
    def test_parameters_are_named_as_documented(self):
        for name, expected in PARAMETERS.items():
            signature = inspect.signature(getattr(lorvane, name))
            positional = [p.name for p in signature.parameters.values()
                          if p.kind is inspect.Parameter.POSITIONAL_OR_KEYWORD]
            self.assertEqual(positional, expected, name)
            self.assertEqual(signature.parameters["out"].kind, inspect.Parameter.KEYWORD_ONLY, name)
        self.assertEqual(inspect.signature(lorvane.safe_upper).parameters["tol"].default,
                         lorvane.SAFE_UPPER_TOL)

    def test_keyword_calls_give_the_positional_results(self):
        for name, args in ARGUMENTS.items():
            if not available(name):
                continue
            function = getattr(lorvane, name)
            by_position = function(*args)
            by_name = function(**dict(zip(PARAMETERS[name], args)))
            mixed = function(*args[:1], **dict(zip(PARAMETERS[name][1:], args[1:])))
            self.assertEqual(by_name, by_position, name)
            self.assertEqual(mixed, by_position, name)
            self.assertIs(type(by_name), float, name)

    def test_wrong_names_and_counts_are_type_errors(self):
        with self.assertRaises(TypeError):
            lorvane.cdfN(y=1.0)
        with self.assertRaises(TypeError):
            lorvane.pdfNIG(0.0, 1.0, 0.0, 1.0)
        with self.assertRaises(TypeError):
            lorvane.NIG_Call_BS_style(100, 100, 1, 0.03, 15, -5, 0.5, 0.18, upper=5, S=100)


class Documentation(unittest.TestCase):
    def test_every_public_function_has_numpydoc_sections(self):
        for name in PARAMETERS:
            doc = inspect.getdoc(getattr(lorvane, name))
            for section in ("Parameters\n----------", "Returns\n-------", "Examples\n--------"):
                self.assertIn(section, doc, "%s lacks %s" % (name, section.split()[0]))
            for parameter in PARAMETERS[name]:
                self.assertIn("\n%s : " % parameter, doc, "%s does not describe %s" % (name, parameter))

    def test_the_examples_run(self):
        # The examples of safe_upper and the price need the extension.
        if lorvane.ufuncs is None:
            self.skipTest("the examples use safe_upper, which needs the extension")
        failures, attempted = doctest.testmod(lorvane, extraglobs={"lorvane": lorvane})
        self.assertGreater(attempted, 0)
        self.assertEqual(failures, 0)

    def test_the_stub_declares_the_same_parameters(self):
        with open(STUB) as f:
            tree = ast.parse(f.read())
        declared = {}
        for node in tree.body:
            if isinstance(node, ast.FunctionDef):
                declared.setdefault(node.name, []).append(
                    ([a.arg for a in node.args.args], [a.arg for a in node.args.kwonlyargs]))
        self.assertEqual(set(declared), set(PARAMETERS))
        for name, overloads in declared.items():
            for positional, keyword_only in overloads:
                self.assertEqual(positional, PARAMETERS[name], name)
                self.assertEqual(keyword_only, ["out"], name)


class Namespace(unittest.TestCase):
    def test_only_public_names(self):
        names = {n for n in dir(lorvane) if not n.startswith("_")}
        self.assertLessEqual(names, PUBLIC, "unexpected public names")
        self.assertLessEqual(set(lorvane.__all__) - {"__version__"}, names | {"ufuncs"})

    def test_version_is_the_project_version(self):
        self.assertRegex(lorvane.__version__, r"^\d+\.\d+\.\d+$")
        expected = os.environ.get("LORVANE_PROJECT_VERSION")
        if expected:
            self.assertEqual(lorvane.__version__, expected)


if __name__ == "__main__":
    unittest.main()
