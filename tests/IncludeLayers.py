#!/usr/bin/env python3
"""Fails when a file under src includes across a forbidden edge between layers.

Usage: IncludeLayers.py <src folder> <layer table>

The layer table is written by CMake from the link lists of the core and ui libraries, one layer a
line: "<layer> public=<a,b> private=<c>". A layer may include the layers it links, and what those
pass on PUBLIC, as the build does. On top of that:
  - core never includes ui/ or app/;
  - a ui folder includes only the ui folders it is built over, never app/;
  - src/app (the program) may include anything.
"""

import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_table(path):
    table = {}
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        fields = line.split()
        if not fields:
            continue
        links = {"public": [], "private": []}
        for field in fields[1:]:
            key, _, value = field.partition("=")
            links[key] = [each for each in value.split(",") if each]
        table[fields[0]] = links
    return table


def public_closure(table, layers):
    seen = set()
    pending = list(layers)
    while pending:
        layer = pending.pop()
        if layer in seen:
            continue
        seen.add(layer)
        pending.extend(table.get(layer, {}).get("public", []))
    return seen


def allowed_layers(table, layer):
    links = table.get(layer, {"public": [], "private": []})
    return public_closure(table, links["public"] + links["private"]) | {layer}


def layer_of(parts):
    """The layer a path (split at "/") lies in: core/<x>, ui/<x> or app."""
    if parts[0] in ("core", "ui") and len(parts) > 2:
        return "/".join(parts[:2])
    if parts[0] == "app" and len(parts) > 1:
        return "app"
    return None


def why_forbidden(table, source, target):
    if source == "app" or target is None or target == source:
        return None
    if source.startswith("core/"):
        if not target.startswith("core/"):
            return "core never includes ui/ or app/"
        if source not in table:
            return f"{source} is no library of the build"
        if target not in allowed_layers(table, source):
            return f"{source} does not link {target}"
        return None
    if source.startswith("ui/"):
        if target == "app":
            return "ui never includes app/"
        if target.startswith("ui/") and target not in allowed_layers(table, source):
            return f"{source} is not built over {target}"
    return None


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    src = Path(argv[1])
    table = read_table(argv[2])
    failures = []
    files = sorted(p for p in src.rglob("*") if p.suffix in (".h", ".cpp") and p.is_file())
    for path in files:
        relative = path.relative_to(src)
        source = layer_of(relative.parts)
        if source is None:
            continue
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, start=1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = layer_of(match.group(1).split("/"))
            reason = why_forbidden(table, source, target)
            if reason:
                failures.append(
                    f"src/{relative.as_posix()}:{number}: {source} -> {target}: "
                    f'#include "{match.group(1)}" ({reason})')
    for failure in failures:
        print(failure)
    if failures:
        print(f"{len(failures)} include(s) across a forbidden edge")
        return 1
    print(f"{len(files)} files, every include within its layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
