# SPDX-License-Identifier: BSD-3-Clause
"""examples/price_book_dask.py against a scheduler and workers started as
separate processes on 127.0.0.1, as a user starts them by hand: the priced
book equals `lorvane price` (LORVANE_CLI) bit for bit; a bad cell stops the
run with its partition, line and column and leaves no output; a scheduler
that cannot be reached, one without workers, and a worker that cannot import
lorvane make the example exit non-zero within seconds, naming the worker. Every process is
killed at teardown."""
import os
import signal
import socket
import subprocess
import sys
import time

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from test_price_book_dask import CLI, assert_priced_as_the_tool_prices, partition, read  # noqa: E402

EXAMPLE = os.path.join(HERE, "price_book_dask.py")
# The package as the build assembled it (PYTHONPATH of the test).
PACKAGE_PATH = os.environ.get("PYTHONPATH", "")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start(args, env_pythonpath, log):
    env = dict(os.environ)
    env.pop("PYTHONPATH", None)
    if env_pythonpath:
        env["PYTHONPATH"] = env_pythonpath
    return subprocess.Popen([sys.executable, "-m"] + args, env=env, stdout=log,
                            stderr=subprocess.STDOUT, start_new_session=True)


def wait_for_port(address, timeout=60):
    host, port = address[len("tcp://"):].rsplit(":", 1)
    deadline = time.monotonic() + timeout
    while True:
        try:
            socket.create_connection((host, int(port)), timeout=1).close()
            return
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.2)


def wait_for_workers(address, n, timeout=30):
    from distributed import Client
    with Client(address, timeout=timeout) as client:
        client.wait_for_workers(n, timeout=timeout)


class Cluster:
    def __init__(self, tmp):
        self.tmp = tmp
        self.address = "tcp://127.0.0.1:%d" % free_port()
        self.processes = []

    def spawn(self, args, pythonpath, name):
        log = open(os.path.join(self.tmp, name + ".log"), "w")
        self.processes.append(start(args, pythonpath, log))

    def worker(self, name, pythonpath):
        self.spawn(["distributed.cli.dask_worker", self.address, "--name", name, "--nthreads", "1",
                    "--no-nanny", "--no-dashboard", "--host", "127.0.0.1"], pythonpath, name)

    def close(self):
        for p in self.processes:
            if p.poll() is None:
                os.killpg(p.pid, signal.SIGTERM)
        for p in self.processes:
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()


@pytest.fixture(scope="module")
def cluster(tmp_path_factory):
    c = Cluster(str(tmp_path_factory.mktemp("cluster")))
    try:
        port = c.address.rsplit(":", 1)[1]
        c.spawn(["distributed.cli.dask_scheduler", "--host", "127.0.0.1", "--port", port,
                 "--no-dashboard"], PACKAGE_PATH, "scheduler")
        for i in range(2):
            c.worker("good-%d" % i, PACKAGE_PATH)
        wait_for_workers(c.address, 2)
        yield c
    finally:
        c.close()


def run_example(book, out, *args, timeout=60):
    started = time.monotonic()
    result = subprocess.run([sys.executable, EXAMPLE, book, out] + list(args),
                            capture_output=True, text=True, timeout=timeout)
    return result, time.monotonic() - started


def write_book(folder, parts):
    os.makedirs(folder)
    for name, text in parts.items():
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)


def test_prices_match_the_command_line(cluster, tmp_path):
    book, out = str(tmp_path / "book"), str(tmp_path / "priced")
    inputs = {"part-%d.csv" % p: partition(p, 30) for p in range(3)}
    write_book(book, inputs)
    result, _ = run_example(book, out, "--scheduler", cluster.address)
    assert result.returncode == 0, result.stderr
    assert "3/3 partitions priced" in result.stderr  # the progress line
    assert sorted(os.listdir(out)) == sorted(inputs)
    assert [n for n in os.listdir(str(tmp_path)) if "partial" in n] == []
    for name, text in inputs.items():
        with open(os.path.join(out, name)) as f:
            assert_priced_as_the_tool_prices(name, text, f.read())


def test_a_bad_cell_names_its_partition_line_and_column(cluster, tmp_path):
    book, out = str(tmp_path / "book"), str(tmp_path / "priced")
    # A quoted note over two lines before the bad row: the line is the file's.
    bad = ('id,note,K,T,S,r,alpha,beta,delta\n'
           '1,"two\nlines",100,1,100,0.03,15,-5,0.5\n'
           '2,plain,100,1x,100,0.03,15,-5,0.5\n')
    write_book(book, {"part-0.csv": partition(0, 10), "part-1.csv": bad})
    result, _ = run_example(book, out, "--scheduler", cluster.address)
    assert result.returncode == 2, result.stderr
    assert "part-1.csv: line 4: T: not a number: '1x'" in result.stderr
    assert "Traceback" not in result.stderr
    assert os.listdir(str(tmp_path)) == ["book"]  # no output, not even a partial folder


def test_an_unreachable_scheduler_fails_within_seconds(tmp_path):
    book = str(tmp_path / "book")
    write_book(book, {"part-0.csv": partition(0, 3)})
    result, seconds = run_example(book, str(tmp_path / "priced"), "--scheduler",
                                  "tcp://127.0.0.1:%d" % free_port(), "--timeout", "2")
    assert result.returncode == 1, result.stderr
    assert "cannot reach the scheduler" in result.stderr
    assert seconds < 60  # bounded, generously: a loaded machine imports dask slowly
    assert os.listdir(str(tmp_path)) == ["book"]


def test_a_scheduler_without_workers_fails_within_seconds(tmp_path):
    lone = Cluster(str(tmp_path))
    try:
        lone.spawn(["distributed.cli.dask_scheduler", "--host", "127.0.0.1", "--port",
                    lone.address.rsplit(":", 1)[1], "--no-dashboard"], "", "scheduler")
        book = str(tmp_path / "book")
        write_book(book, {"part-0.csv": partition(0, 3)})
        wait_for_port(lone.address)
        result, seconds = run_example(book, str(tmp_path / "priced"), "--scheduler",
                                      lone.address, "--timeout", "3")
    finally:
        lone.close()
    assert result.returncode == 1, result.stderr
    assert "has no workers after 3 s" in result.stderr
    assert seconds < 60  # bounded, generously: a loaded machine imports dask slowly
    assert "priced" not in os.listdir(str(tmp_path))


def test_a_worker_without_the_package_is_named(cluster, tmp_path):
    # Last in the module: the cluster keeps this worker until teardown.
    cluster.worker("bare", "")
    wait_for_workers(cluster.address, 3)
    book, out = str(tmp_path / "book"), str(tmp_path / "priced")
    write_book(book, {"part-0.csv": partition(0, 5)})
    result, seconds = run_example(book, out, "--scheduler", cluster.address)
    assert result.returncode == 1, result.stderr
    assert "(name bare): cannot import lorvane (ModuleNotFoundError" in result.stderr
    assert "good-" not in result.stderr  # only the faulty worker is named
    assert "docs/dask.md" in result.stderr
    assert seconds < 60  # bounded, generously: a loaded machine imports dask slowly
    assert os.listdir(str(tmp_path)) == ["book"]
