#!/usr/bin/env python3
"""Checks the include lines against the folder picture of ARCHITECTURE.md.

Fails (exit 1, one line per fault) on:
  - a folder including a folder the picture does not allow,
  - an include cycle between folders,
  - a game file including SDL, GL, EGL, Bullet, curl or OpenSSL headers (only engine/,
    app/ and the shared wire code online/protocol/ may),
  - an engine file including game code,
  - an engine part including a part above it in ENGINE_LAYERS,
  - a platform header reached, directly or through other headers, from the engine's
    sealed headers: the input's interface and the widget core know no platform library,
  - a game file declaring anything outside a namespace (each folder's code lives in the
    namespace named after it; the program's main() is the one exception).

Usage: tools/check_deps.py [--root DIR]
Python 3 standard library only.
"""
import argparse
import os
import re
import sys

# Which folder may include which (besides itself). Keep in step with ARCHITECTURE.md.
ENGINE = "engine"
ALLOWED = {
    "engine": set(),
    "vehicle": {"engine"},
    "catalogue": {"engine"},
    "world": {"catalogue", "engine"},
    "presentation": {"world", "vehicle", "engine"},
    "tuning": {"presentation", "world", "catalogue", "vehicle", "engine"},
    "sound": {"tuning", "presentation", "world", "catalogue", "vehicle", "engine"},
    "controls": {"presentation", "vehicle", "engine"},
    "ui": {"controls", "sound", "tuning", "world", "catalogue", "vehicle", "engine"},
    "online/protocol": set(),
    "online": {"online/protocol", "ui", "controls", "catalogue", "engine"},
    "garage": {"ui", "controls", "sound", "tuning", "presentation", "world", "catalogue", "vehicle", "engine"},
    "highway": {"online", "ui", "controls", "sound", "tuning", "presentation", "world", "catalogue", "vehicle", "engine"},
}
LOWER_THAN_MODES = {"highway", "garage", "online", "ui", "controls", "sound", "tuning", "presentation", "world", "catalogue", "vehicle", "engine"}
ALLOWED["modes"] = set(LOWER_THAN_MODES)
ALLOWED["app"] = LOWER_THAN_MODES | {"modes"}
ALLOWED["server"] = {"online/protocol"}
GAME = {"vehicle", "catalogue", "world", "presentation", "tuning", "sound", "controls", "ui", "online", "garage", "highway", "modes"}
# The engine's own parts in layers, lowest first: a part may include the parts below it,
# never one above. The log, the JSON nesting guard and the UTF-8 decoder are libraries of their own inside
# core/ that the stores use; core/ and data/ are built as one library and still include
# each other, so they count as one part until the loader moves out of the frame loop.
ENGINE_LAYERS = ["core/Log", "core/JsonDepth", "core/Utf8", "prefs", "core+data", "text", "render", "input", "widgets",
                 "physics", "audio", "net", "platform"]
ENGINE_OWN_LIBRARIES = {"Log": "core/Log", "JsonDepth": "core/JsonDepth", "Utf8": "core/Utf8"}
# Folders that may talk to the platform libraries directly.
PLATFORM_OK = {"engine", "app", "online/protocol", "server"}
# Header prefixes of the platform libraries.
PLATFORM_HEADERS = re.compile(
    r"^(SDL|SDL2/|GL/|GLES\d?/|EGL/|KHR/|glad/|epoxy/|bullet/|btBullet|BulletCollision/|BulletDynamics/|"
    r"LinearMath/|curl/|openssl/)")
# Engine files that must reach no platform header, even through the headers they include.
SEALED = ("engine/input/Input.h", "engine/widgets/")
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".in")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def folder_of(path):
    """The picture's folder of a repository path, or None outside the picture."""
    parts = path.split("/")
    if parts[0] == "online" and len(parts) > 1 and parts[1] == "protocol":
        return "online/protocol"
    return parts[0] if parts[0] in ALLOWED else None


def engine_part(path):
    """The ENGINE_LAYERS part of an engine path, "?" for a folder not in it, None outside the engine."""
    parts = path.split("/")
    if parts[0] != ENGINE or len(parts) < 3:
        return None
    sub, stem = parts[1], os.path.splitext(parts[-1])[0]
    if sub == "core" and stem in ENGINE_OWN_LIBRARIES:
        return ENGINE_OWN_LIBRARIES[stem]
    if sub in ("core", "data"):
        return "core+data"
    return sub if sub in ENGINE_LAYERS else "?"


def engine_fault(where, rel, header):
    """Why an engine file may not include an engine header, or None."""
    src, dst = engine_part(rel), engine_part(header)
    if src is None or dst is None or src == dst:
        return None
    if src == "?" or dst == "?":
        folder = rel if src == "?" else header
        return "%s: engine/%s/ is not among the engine's layers; add it to ENGINE_LAYERS" % (where, folder.split("/")[1])
    if ENGINE_LAYERS.index(dst) > ENGINE_LAYERS.index(src):
        return "%s: engine part %s may not use %s, which stands above it (\"%s\"); see ARCHITECTURE.md" % (
            where, src, dst, header)
    return None


def scan(root):
    """Yields (file, line number, quote, header) for every include of the pictured folders."""
    for top in sorted(ALLOWED):
        if "/" in top:
            continue
        base = os.path.join(root, top)
        for dirpath, dirnames, files in os.walk(base):
            dirnames.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_EXT):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                with open(full, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m:
                            yield rel, number, m.group(1), m.group(2)


def find_cycle(graph):
    """One cycle of folders as a list (first == last), or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def sealed_faults(includes, root):
    """Platform headers the sealed files reach through the repository's own headers."""
    faults = []
    for start in sorted(includes):
        if not any(start == s or (s.endswith("/") and start.startswith(s)) for s in SEALED):
            continue
        seen, todo = {start}, [(start, [start])]
        while todo:
            rel, chain = todo.pop()
            for header in includes.get(rel, ()):
                if PLATFORM_HEADERS.match(header):
                    faults.append("%s: reaches the platform header <%s> (%s); keep it behind the engine's own types"
                                  % (start, header, " -> ".join(chain)))
                elif header not in seen and os.path.isfile(os.path.join(root, header)):
                    seen.add(header)
                    todo.append((header, chain + [header]))
    return faults


def strip_code(text):
    """The text without comments, string and character literals, and preprocessor lines."""
    text = re.sub(r'R"([^(\s]*)\((?:.|\n)*?\)\1"', '""', text)
    text = re.sub(r'//[^\n]*|/\*(?:.|\n)*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])+\'', " ", text)
    return re.sub(r"^[ \t]*#.*(?:\\\n.*)*$", "", text, flags=re.M)


def global_declaration(text):
    """The first line of code a file has outside every namespace block, or None."""
    code, depth, outside, i = strip_code(text), 0, [], 0
    while i < len(code):
        m = re.match(r"namespace\s+[\w:]*\s*\{", code[i:]) if depth == 0 else None
        if m:
            # skip the whole block
            j, inner = i + m.end(), 1
            while j < len(code) and inner:
                inner += {"{": 1, "}": -1}.get(code[j], 0)
                j += 1
            i = j
            continue
        c = code[i]
        depth += {"{": 1, "}": -1}.get(c, 0)
        outside.append(c)
        i += 1
    rest = "".join(outside).strip()
    if not rest or re.fullmatch(r"int\s+main\s*\((?:.|\n)*", rest):
        return None
    return rest.splitlines()[0][:60]


def namespace_faults(root):
    faults = []
    for top in sorted(GAME | {"app"}):
        for dirpath, dirnames, files in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                full = os.path.join(dirpath, name)
                with open(full, encoding="utf-8", errors="replace") as f:
                    stray = global_declaration(f.read())
                if stray:
                    rel = os.path.relpath(full, root).replace(os.sep, "/")
                    faults.append("%s: declares outside a namespace (\"%s\"); put it in namespace %s" % (
                        rel, stray, folder_of(rel).split("/")[0]))
    return faults


def check(root):
    faults = namespace_faults(root)
    graph = {}
    witness = {}
    includes = {}
    for rel, number, quote, header in scan(root):
        includes.setdefault(rel, []).append(header)
        src = folder_of(rel)
        where = "%s:%d" % (rel, number)
        if PLATFORM_HEADERS.match(header) and src not in PLATFORM_OK:
            faults.append("%s: game code includes the platform header <%s>; only engine/ and app/ may" % (where, header))
            continue
        dst = folder_of(header)
        if src == ENGINE and dst == ENGINE:
            fault = engine_fault(where, rel, header)
            if fault:
                faults.append(fault)
            continue
        if dst is None or dst == src:
            continue
        graph.setdefault(src, set()).add(dst)
        witness.setdefault((src, dst), where)
        if src == ENGINE:
            faults.append("%s: engine code includes game code \"%s\"" % (where, header))
        elif dst not in ALLOWED[src]:
            faults.append("%s: %s/ may not use %s/ (\"%s\"); see ARCHITECTURE.md" % (where, src, dst, header))
    faults += sealed_faults(includes, root)
    cycle = find_cycle(graph)
    if cycle:
        steps = ["%s -> %s (%s)" % (a, b, witness[(a, b)]) for a, b in zip(cycle, cycle[1:])]
        faults.append("include cycle between folders: " + ", ".join(steps))
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    faults = check(os.path.abspath(args.root))
    for line in faults:
        print(line)
    if faults:
        print("check_deps: %d fault(s)" % len(faults))
        return 1
    print("check_deps: folders depend one way, as ARCHITECTURE.md draws them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
