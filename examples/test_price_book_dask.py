# SPDX-License-Identifier: BSD-3-Clause
"""examples/price_book_dask.py on a LocalCluster of two workers, over a small
book in three partitions with an id and a quoted note column and without mu
and upper: every priced partition has the rows as given and the values of
`lorvane price` (LORVANE_CLI) bit for bit."""
import csv
import io
import math
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CLI = os.environ.get("LORVANE_CLI", "lorvane")


def partition(seed, rows):
    lines = ["id,note,K,T,S,r,alpha,beta,delta"]
    laws = [(15.0, -5.0, 0.5), (6.0, -1.0, 0.6), (2.5, 0.5, 0.4), (4.0, 3.5, 0.5)]  # the last: NaN
    for i in range(rows):
        alpha, beta, delta = laws[(seed + i) % len(laws)]
        K = 70.0 + (i * 37 + seed * 11) % 60 + 0.1 * seed
        T = 0.1 + 0.3 * (i % 7)
        lines.append('%d-%d,"note %d, row %d",%r,%r,100,0.03,%r,%r,%r'
                     % (seed, i, seed, i, K, T, alpha, beta, delta))
    return "\n".join(lines) + "\n"


def read(text):
    return list(csv.DictReader(io.StringIO(text)))


def assert_priced_as_the_tool_prices(name, text, priced):
    """The example's output for one partition against `lorvane price`. The
    tool refuses the rows whose law has no mean of e^X; with --skip-invalid
    it leaves their price empty, where the example writes the function's
    NaN."""
    expected = read(subprocess.run([CLI, "price", "--skip-invalid", "-"], input=text, check=True,
                                   capture_output=True, text=True).stdout)
    got = read(priced)
    assert len(got) == len(expected), name
    for g, e in zip(got, expected):
        reason = e.pop("reason")
        assert list(g) == list(e)  # the same columns in the same order
        for column in ("id", "note", "K", "T", "S"):
            assert g[column] == e[column], (name, column)
        if reason:
            assert reason.startswith("alpha: must exceed |beta + 1|"), reason
            assert math.isnan(float(g["price"])), (name, g["id"])
            continue
        for column in ("mu", "upper", "price"):
            assert float(g[column]).hex() == float(e[column]).hex(), (name, g["id"], column)


class DaskExample(unittest.TestCase):
    def test_prices_match_the_command_line(self):
        with tempfile.TemporaryDirectory() as work:
            book, out = os.path.join(work, "book"), os.path.join(work, "priced")
            os.makedirs(book)
            inputs = {}
            for p in range(3):
                name = "part-%d.csv" % p
                inputs[name] = partition(p, 40)
                with open(os.path.join(book, name), "w") as f:
                    f.write(inputs[name])
            subprocess.run([sys.executable, os.path.join(HERE, "price_book_dask.py"), book, out,
                            "--workers", "2"], check=True, timeout=300)
            self.assertEqual(sorted(os.listdir(out)), sorted(inputs))
            for name, text in inputs.items():
                with open(os.path.join(out, name)) as f:
                    assert_priced_as_the_tool_prices(name, text, f.read())


if __name__ == "__main__":
    unittest.main()
