#!/usr/bin/env python3
"""Holds the layering of the component layer (src/kit) as its includes show it, read from the
files themselves:

- no circle: no module of the layer (a header with the source of the same name) reaches itself
  through the modules it includes, so that each can be read, built and tested on what lies below;
- the layer includes nothing of the program's modules above it (src/*.h).

    check_includes.py SRC_DIR

Prints one line per check, each circle with the include lines that close it, and exits 1 when one
fails.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_ENDINGS = (".h", ".cpp")


def modules(src):
    """{path of each source file, relative to SRC_DIR: [(line number, included file or None)]}"""
    found = {}
    for top, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            path = os.path.relpath(os.path.join(top, name), src).replace(os.sep, "/")
            with open(os.path.join(top, name), encoding="utf-8", errors="replace") as f:
                found[path] = [(n, m.group(1)) for n, line in enumerate(f, 1) for m in [INCLUDE.match(line)] if m]
    return found


def resolve(files, including, written):
    """The file of this tree an include names: beside the including file, else from src/."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including), written)).replace(os.sep, "/")
    if beside in files:
        return beside
    return written if written in files else None


def module_of(path, files=None):
    """A header with the source of the same name; a source with no header of its own defines what
    the first header it includes declares (formshow.cpp: forms.h), and belongs to that module."""
    stem = os.path.splitext(path)[0]
    if files is None or not path.endswith(".cpp") or stem + ".h" in files:
        return stem
    for _, written in files[path]:
        own = resolve(files, path, written)
        if own is not None:
            return os.path.splitext(own)[0]
    return stem


def circles(graph):
    """Tarjan's strongly connected components of more than one module."""
    index, low, stack, on_stack, result, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                result.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return result


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    src = argv[1]
    files = modules(src)
    if not files:
        print("FAIL no source files under %s" % src)
        return 1
    graph, why, failures = {}, {}, 0
    reaching_up = []
    for path, includes in files.items():
        for line, written in includes:
            target = resolve(files, path, written)
            if target is None:
                continue
            a, b = module_of(path, files), module_of(target, files)
            if a != b and a.startswith("kit/") and b.startswith("kit/"):
                graph.setdefault(a, set()).add(b)
                why.setdefault((a, b), "%s:%d includes \"%s\"" % (path, line, written))
            if path.startswith("kit/") and not target.startswith("kit/"):
                reaching_up.append("%s:%d includes \"%s\"" % (path, line, written))

    found = circles(graph)
    for component in found:
        failures += 1
        members = set(component)
        print("FAIL a circle of %d modules: %s" % (len(component), ", ".join(component)))
        for a in component:
            for b in sorted(graph[a] & members):
                print("       %s" % why[(a, b)])
    if not found:
        layer = {module_of(p, files) for p in files if p.startswith("kit/")}
        print("ok   no circle among the %d modules of the component layer" % len(layer))
    if reaching_up:
        failures += 1
        print("FAIL the component layer includes the program's modules above it:")
        for r in reaching_up:
            print("       %s" % r)
    else:
        print("ok   src/kit includes nothing above it")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
