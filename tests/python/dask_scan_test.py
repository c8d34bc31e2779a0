"""The cluster path of the collection scan on a local Dask cluster with two
worker processes: a sample of the corpus read by tarnel.scan_one on the
workers, merged with `tarnel scan --import`, gives the same index as
`tarnel scan` on this machine. Skips (77) without the corpus or Dask.

    dask_scan_test.py BUILD_DIR SOURCE_DIR CORPUS_DIR
"""
import os
import sqlite3
import subprocess
import sys
import tempfile

SKIP = 77


def table_rows(db):
    """Every row of the index, keyed by content rather than by row ids."""
    con = sqlite3.connect(db)
    q = {
        "movies": "SELECT sha256, file_size, source, body_size, version, compression, width, height, frame_rate, "
                  "frame_count, as_version, error FROM movies",
        "paths": "SELECT p.path, m.sha256, p.file_size, p.mtime FROM paths p JOIN movies m ON m.id = p.movie",
        "items": "SELECT m.sha256, i.kind, i.id, i.record, i.name, i.size, i.sha256 FROM items i "
                 "JOIN movies m ON m.id = i.movie",
        "scripts": "SELECT m.sha256, s.list_index, s.name, s.owner_type, s.owner_id, s.text FROM scripts s "
                   "JOIN movies m ON m.id = s.movie",
        "calls": "SELECT m.sha256, s.list_index, c.function, c.argument, c.line FROM calls c "
                 "JOIN movies m ON m.id = c.movie JOIN scripts s ON s.id = c.script",
        "search": "SELECT m.sha256, s.list_index FROM scripts_fts f JOIN scripts s ON s.id = f.rowid "
                  "JOIN movies m ON m.id = s.movie WHERE scripts_fts MATCH 'function OR getURL OR trace'",
    }
    out = {name: sorted(con.execute(sql).fetchall(), key=repr) for name, sql in q.items()}
    con.close()
    return out


def main():
    build, source, corpus = sys.argv[1:4]
    sys.path[:0] = [os.path.join(build, "python"), os.path.join(source, "python")]
    # The workers are processes of their own: they find the module the same way.
    os.environ["PYTHONPATH"] = os.pathsep.join(sys.path[:2] + [os.environ.get("PYTHONPATH", "")])
    try:
        from dask.distributed import Client, LocalCluster
        import dask_scan
    except ImportError as e:
        print("skipped: %s" % e)
        return SKIP
    movies = sorted(os.path.join(d, f) for d, _, files in os.walk(corpus) for f in files if f.endswith(".swf"))
    if not movies:
        print("skipped: no corpus at %s" % corpus)
        return SKIP
    sample = movies[:: max(1, len(movies) // 40)][:40]
    tarnel_program = os.path.join(build, "cli", "tarnel")
    with tempfile.TemporaryDirectory() as tmp:
        local, merged, rows = (os.path.join(tmp, n) for n in ("local.sqlite", "merged.sqlite", "rows"))
        subprocess.run([tarnel_program, "scan", "--db", local, "--jobs", "2"] + sample, check=True)
        with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
                Client(cluster) as client:
            files = dask_scan.scan_paths(client, sample, rows, per_partition=10)
        subprocess.run([tarnel_program, "scan", "--import"] + files + ["--db", merged], check=True)
        a, b = table_rows(local), table_rows(merged)
        failed = 0
        for name in a:
            same = a[name] == b[name]
            print("%-8s %5d rows local, %5d merged: %s" % (name, len(a[name]), len(b[name]), "same" if same else "DIFFER"))
            failed += not same
        if not a["movies"] or not a["scripts"]:
            print("the sample gave no movies or no scripts")
            failed += 1
    print("%d passed, %d failed" % (len(a) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
