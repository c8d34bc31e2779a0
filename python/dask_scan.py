"""Reads a collection of movies on a Dask cluster into JSON Lines rows that
`tarnel scan --import ROWS/*.jsonl --db INDEX.sqlite` merges into an index.

    python3 dask_scan.py --scheduler tcp://HOST:8786 --out ROWS PATH...

PATHs are files and folders (walked here; the workers must see them at the
same paths). Every worker imports the module `tarnel` (PYTHONPATH).
"""
import argparse
import json
import os

import dask.bag
from dask.distributed import Client

import tarnel


# The module's own functions cannot be pickled (pybind11 binds them to a
# capsule); these are sent by name and call them on the worker.
def is_movie(path):
    return tarnel.is_movie(path)


def scan_one(path):
    return json.dumps(tarnel.scan_one(path))


def scan_paths(client, paths, out_dir, per_partition=50):
    """Maps tarnel.scan_one over the paths on the client's cluster and writes
    one JSON Lines file per partition into out_dir; returns their names."""
    bag = dask.bag.from_sequence(paths, npartitions=max(1, len(paths) // per_partition))
    rows = bag.filter(is_movie).map(scan_one)
    return rows.to_textfiles(os.path.join(out_dir, "rows-*.jsonl"), compute=True)


def walk(roots):
    for root in roots:
        if os.path.isdir(root):
            for folder, _, files in os.walk(root):
                for name in sorted(files):
                    yield os.path.join(folder, name)
        else:
            yield root


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scheduler", required=True, help="address of the Dask scheduler, tcp://HOST:8786")
    parser.add_argument("--out", required=True, help="folder for the rows-*.jsonl files")
    parser.add_argument("paths", nargs="+", help="files and folders")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    with Client(args.scheduler) as client:
        files = scan_paths(client, [os.path.abspath(p) for p in walk(args.paths)], args.out)
    print("wrote %d files into %s" % (len(files), args.out))


if __name__ == "__main__":
    main()
