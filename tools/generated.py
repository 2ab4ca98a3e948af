"""The generators' one way of writing their files: each builds every file it owns in
memory (path -> bytes or text) and hands them here, to be written, or with --check
compared with the shipped ones (the tests run every generator's --check).

Python 3 standard library only.
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def dump(doc):
    """Indented JSON with each list of plain values on one line (a mesh's vertices would
    otherwise take a line per number)."""
    def put(v, depth):
        pad = " " * (depth + 1)
        if isinstance(v, dict) and v:
            items = [pad + json.dumps(k, ensure_ascii=False) + ": " + put(x, depth + 1) for k, x in v.items()]
            return "{\n" + ",\n".join(items) + "\n" + " " * depth + "}"
        if isinstance(v, list) and any(isinstance(x, (dict, list)) for x in v):
            return "[\n" + ",\n".join(pad + put(x, depth + 1) for x in v) + "\n" + " " * depth + "]"
        return json.dumps(v, ensure_ascii=False)

    return put(doc, 0) + "\n"


def as_bytes(content):
    return content if isinstance(content, bytes) else content.encode("utf-8")


def stale(files):
    """The paths among files whose file on disk is missing or holds something else."""
    out = []
    for path, content in files.items():
        try:
            with open(path, "rb") as f:
                same = f.read() == as_bytes(content)
        except OSError:
            same = False
        if not same:
            out.append(path)
    return out


def write(files):
    for path, content in files.items():
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(as_bytes(content))


def write_or_check(files, generator, argv):
    """Writes files, or with --check in argv lists those that differ; the exit code."""
    if "--check" not in argv:
        write(files)
        return 0
    bad = stale(files)
    if bad:
        print("differs from %s, run it: %s" % (generator, ", ".join(os.path.relpath(p, ROOT) for p in bad)))
        return 1
    return 0
