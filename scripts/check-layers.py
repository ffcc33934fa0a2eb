#!/usr/bin/env python3
"""Checks that each folder includes only folders below it.

The folders are ranked from the floor up; a file may include its own folder and any folder of a
lower rank, never a higher one and never a sibling of the same rank (siblings stay independent so
that either can change without the other). Each offending include is printed as file:line, and
the exit status is 1 when there is any.

    check-layers.py [--root DIR] [--table]
    check-layers.py --self-check

--table also prints how many includes run from each folder to each other folder, which is how
the layering is reported when it changes. --self-check runs the check over a small made-up tree
whose offences are known, so that a check that has stopped finding anything does not pass for a
clean tree. The build runs both as tests.
"""
import argparse
import os
import re
import sys
import tempfile
from collections import Counter

# Lower numbers are lower layers. Folders of one rank are siblings.
RANKS = {
    "app/math": 0,
    "platform": 1,
    "app": 2,
    "faultpost": 2,
    "ui": 3,
    "render": 3,
    "terrain": 4,
    "structures": 5,
    "objects": 5,
    "tools": 6,
    "program": 7,
}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    """The ranked folder a root-relative path belongs to, or None for tests, tools and assets."""
    parts = path.replace(os.sep, "/").split("/")
    if len(parts) >= 2 and parts[0] == "app" and parts[1] == "math":
        return "app/math"
    return parts[0] if parts[0] in RANKS else None


def scan(root):
    """Yields (file, line number, own layer, included layer) for every include between layers."""
    for top in sorted(k for k in RANKS if "/" not in k):
        base = os.path.join(root, top)
        for folder, dirs, files in os.walk(base):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                full = os.path.join(folder, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                own = layer_of(rel)
                with open(full, encoding="utf-8", errors="replace") as f:
                    for number, text in enumerate(f, 1):
                        m = INCLUDE.match(text)
                        if not m:
                            continue
                        target = layer_of(m.group(1))
                        if target is None or target == own:
                            continue
                        yield rel, number, own, target, m.group(1)


def check(root):
    """The offending includes as printed lines, and the include count of each pair of folders."""
    offences = []
    pairs = Counter()
    for rel, number, own, target, included in scan(root):
        pairs[(own, target)] += 1
        if RANKS[target] >= RANKS[own]:
            kind = "sibling" if RANKS[target] == RANKS[own] else "higher"
            offences.append(f"{rel}:{number}: includes {included} ({kind} folder {target})")
    return offences, pairs


# The made-up tree of the self-check: file -> its lines, and the offences it must report.
SELF_CHECK_TREE = {
    "app/Doc.cpp": ['#include "app/Doc.h"', '#include "app/math/Vec3.h"', '#include "render/Device.h"'],
    "app/math/Vec3.h": ["#pragma once", '#include "app/App.h"'],
    "render/View.cpp": ['#include "app/App.h"', '#include "platform/window/Window.h"', '  #  include "ui/Skin.h"'],
    "program/Main.cpp": ['#include "tools/Tool.h"', '#include "tests/support/Stage.h"', "#include <vector>"],
    "faultpost/Report.cpp": ['#include "app/PackageFormat.h"'],
    "tests/app/AppTest.cpp": ['#include "program/Main.h"'],
}
SELF_CHECK_EXPECTED = [
    "app/Doc.cpp:3: includes render/Device.h (higher folder render)",
    "app/math/Vec3.h:2: includes app/App.h (higher folder app)",
    "faultpost/Report.cpp:1: includes app/PackageFormat.h (sibling folder app)",
    "render/View.cpp:3: includes ui/Skin.h (sibling folder ui)",
]


def self_check():
    with tempfile.TemporaryDirectory() as root:
        for rel, lines in SELF_CHECK_TREE.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")
        offences, _ = check(root)
    if sorted(offences) != SELF_CHECK_EXPECTED:
        print("self-check failed: expected")
        print("\n".join(SELF_CHECK_EXPECTED))
        print("but found")
        print("\n".join(sorted(offences)) or "(nothing)")
        return 1
    print(f"self-check passed: {len(SELF_CHECK_EXPECTED)} known offences found")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--table", action="store_true")
    parser.add_argument("--self-check", action="store_true")
    args = parser.parse_args()
    if args.self_check:
        return self_check()

    offences, pairs = check(args.root)
    for line in offences:
        print(line)
    if args.table:
        print(f"{'from':<12}{'to':<12}{'includes':>9}  direction")
        for (own, target), count in sorted(pairs.items(), key=lambda kv: (RANKS[kv[0][0]], kv[0][0], RANKS[kv[0][1]])):
            direction = "down" if RANKS[target] < RANKS[own] else ("sibling" if RANKS[target] == RANKS[own] else "UP")
            print(f"{own:<12}{target:<12}{count:>9}  {direction}")
    print(f"{len(offences)} include(s) of a higher or sibling folder")
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main())
