#!/usr/bin/env python3
"""Checks that each folder includes only folders below it that its library links.

The folders are ranked from the floor up. Each is a library (its CMakeLists.txt) that links
only libraries of lower folders; a file may include its own folder and any folder its library
reaches through its links, never a higher one, never a sibling of the same rank (siblings stay
independent so that either can change without the other), and never a lower folder that its
library does not reach: that include would compile but not link once the libraries are shared
objects. The links are read from the folders' CMakeLists.txt, so the include check and the build
agree. Each offending include or link is printed as file:line, and the exit status is 1 when
there is any.

    check-layers.py [--root DIR] [--table]
    check-layers.py --self-check

--table also prints each folder's rank and links, and how many includes run from each folder to
each other folder, which is how the layering is reported when it changes. --self-check runs the
check over a small made-up tree whose offences are known, so that a check that has stopped finding
anything does not pass for a clean tree. The build runs both as tests.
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
    "editor": 7,
    "program": 8,
}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# The CMake calls that make a folder's library and name its links.
CMAKE_CALL = re.compile(r"\b(tw_add_folder_library|tw_add_library|target_link_libraries)\s*\(([^()]*)\)", re.S)
CMAKE_COMMENT = re.compile(r"(^|\s)#[^\n]*")
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "LINKS"}


def layer_of(path):
    """The ranked folder a root-relative path belongs to, or None for tests, tools and assets."""
    parts = path.replace(os.sep, "/").split("/")
    if len(parts) >= 2 and parts[0] == "app" and parts[1] == "math":
        return "app/math"
    return parts[0] if parts[0] in RANKS else None


def top_folders():
    return sorted(k for k in RANKS if "/" not in k)


def read_links(root):
    """The link graph of the ranked folders' libraries, as the CMakeLists.txt below them say.

    Returns (folder -> {linked folder: "file:line" of the link}, folder -> its library name).
    A library is a folder's when tw_add_folder_library names that folder, or when tw_add_library
    makes it in the folder's own CMakeLists.txt; links to libraries of no ranked folder (options,
    resource tables, system libraries) are left out."""
    library_folder = {}
    raw_links = []  # (library, linked library, file:line)
    for top in top_folders():
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            if "CMakeLists.txt" not in files:
                continue
            full = os.path.join(folder, "CMakeLists.txt")
            rel = os.path.relpath(full, root).replace(os.sep, "/")
            own_folder = layer_of(os.path.relpath(folder, root).replace(os.sep, "/") + "/CMakeLists.txt")
            with open(full, encoding="utf-8", errors="replace") as f:
                text = CMAKE_COMMENT.sub(r"\1", f.read())
            for m in CMAKE_CALL.finditer(text):
                where = f"{rel}:{text.count(chr(10), 0, m.start()) + 1}"
                words = m.group(2).split()
                if not words or words[0].startswith("$"):
                    continue
                name = words[0]
                if m.group(1) == "tw_add_folder_library" and len(words) >= 2:
                    library_folder[name] = layer_of(words[1] + "/CMakeLists.txt")
                    raw_links += [(name, w, where) for w in words[2:] if w not in LINK_KEYWORDS]
                elif m.group(1) == "tw_add_library":
                    library_folder[name] = own_folder
                elif m.group(1) == "target_link_libraries":
                    raw_links += [(name, w, where) for w in words[1:] if w not in LINK_KEYWORDS]
    links = {}
    for library, linked, where in raw_links:
        own, target = library_folder.get(library), library_folder.get(linked)
        if own is None or target is None or own == target:
            continue
        links.setdefault(own, {}).setdefault(target, where)
    libraries = {folder: name for name, folder in library_folder.items() if folder is not None}
    return links, libraries


def reach(links, folder):
    """Every folder the folder's library reaches through its links."""
    seen, todo = set(), list(links.get(folder, {}))
    while todo:
        f = todo.pop()
        if f not in seen:
            seen.add(f)
            todo.extend(links.get(f, {}))
    return seen


def folder_has_sources(root, top):
    for _, _, files in os.walk(os.path.join(root, top)):
        if any(name.endswith(SOURCE_SUFFIXES) for name in files):
            return True
    return False


def scan(root):
    """Yields (file, line number, own layer, included layer) for every include between layers."""
    for top in top_folders():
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


def direction(own, target):
    if RANKS[target] > RANKS[own]:
        return "higher"
    return "sibling" if RANKS[target] == RANKS[own] else "lower"


def check(root):
    """The offences as printed lines, the include count of each pair of folders, and the links."""
    links, libraries = read_links(root)
    offences = []
    for folder in sorted(RANKS, key=lambda k: (RANKS[k], k)):
        if folder not in libraries and "/" not in folder and folder_has_sources(root, folder):
            offences.append(f"{folder}/CMakeLists.txt: makes no library of the folder")
        for target, where in sorted(links.get(folder, {}).items()):
            if direction(folder, target) != "lower":
                offences.append(f"{where}: {libraries[folder]} links {libraries[target]} "
                                f"({direction(folder, target)} folder {target})")
    pairs = Counter()
    reached = {folder: reach(links, folder) for folder in RANKS}
    for rel, number, own, target, included in scan(root):
        pairs[(own, target)] += 1
        kind = direction(own, target)
        if kind != "lower":
            offences.append(f"{rel}:{number}: includes {included} ({kind} folder {target})")
        elif target not in reached[own]:
            offences.append(f"{rel}:{number}: includes {included} (folder {target}, which {own} does not link)")
    return offences, pairs, links


# The made-up tree of the self-check: file -> its lines, and the offences it must report.
SELF_CHECK_TREE = {
    "app/math/CMakeLists.txt": ["tw_add_library(tw_math ${SOURCES})", "target_link_libraries(tw_math PUBLIC tw_options)"],
    "platform/CMakeLists.txt": ["tw_add_library(tw_platform ${SOURCES})",
                                "target_link_libraries(tw_platform", "  PUBLIC tw_math  # tw_core", "  PRIVATE SDL2)"],
    "app/CMakeLists.txt": ["tw_add_folder_library(tw_core app LINKS tw_platform tw_math)"],
    "render/CMakeLists.txt": ["tw_add_folder_library(tw_render render LINKS tw_core)"],
    "ui/CMakeLists.txt": ["tw_add_folder_library(tw_ui ui LINKS tw_core tw_render)"],
    "terrain/CMakeLists.txt": ["tw_add_folder_library(tw_terrain terrain LINKS tw_render)"],
    "objects/CMakeLists.txt": ["tw_add_folder_library(tw_objects objects LINKS tw_terrain)"],
    "editor/CMakeLists.txt": ["tw_add_folder_library(tw_editor editor LINKS tw_objects tw_ui)"],
    "program/CMakeLists.txt": ["tw_add_folder_library(tw_program program LINKS tw_editor tw_resources)"],
    "faultpost/CMakeLists.txt": ["add_library(tw_faultpost ${SOURCES})"],
    "app/Doc.cpp": ['#include "app/Doc.h"', '#include "app/math/Vec3.h"', '#include "render/Device.h"'],
    "app/math/Vec3.h": ["#pragma once", '#include "app/App.h"'],
    "render/View.cpp": ['#include "app/App.h"', '#include "platform/window/Window.h"', '  #  include "ui/Skin.h"'],
    "objects/Plant.cpp": ['#include "terrain/Terrain.h"', '#include "app/math/Vec3.h"', '#include "ui/Panel.h"'],
    "editor/PlantPanel.cpp": ['#include "ui/Panel.h"', '#include "objects/Plant.h"', '#include "render/Device.h"'],
    "program/Main.cpp": ['#include "tools/Tool.h"', '#include "tests/support/Stage.h"', "#include <vector>",
                         '#include "editor/PlantPanel.h"'],
    "faultpost/Report.cpp": ['#include "app/PackageFormat.h"'],
    "tests/app/AppTest.cpp": ['#include "program/Main.h"'],
}
SELF_CHECK_EXPECTED = [
    "app/Doc.cpp:3: includes render/Device.h (higher folder render)",
    "app/math/Vec3.h:2: includes app/App.h (higher folder app)",
    "faultpost/CMakeLists.txt: makes no library of the folder",
    "faultpost/Report.cpp:1: includes app/PackageFormat.h (sibling folder app)",
    "objects/Plant.cpp:3: includes ui/Panel.h (folder ui, which objects does not link)",
    "program/Main.cpp:1: includes tools/Tool.h (folder tools, which program does not link)",
    "render/View.cpp:3: includes ui/Skin.h (sibling folder ui)",
    "ui/CMakeLists.txt:1: tw_ui links tw_render (sibling folder render)",
]


def self_check():
    with tempfile.TemporaryDirectory() as root:
        for rel, lines in SELF_CHECK_TREE.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(lines) + "\n")
        offences, _, _ = check(root)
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

    offences, pairs, links = check(args.root)
    for line in offences:
        print(line)
    if args.table:
        print(f"{'rank':<6}{'folder':<12}links")
        for folder in sorted(RANKS, key=lambda k: (RANKS[k], k)):
            linked = sorted(links.get(folder, {}), key=lambda k: (-RANKS[k], k))
            print(f"{RANKS[folder]:<6}{folder:<12}{' '.join(linked)}")
        print()
        print(f"{'from':<12}{'to':<12}{'includes':>9}  direction")
        for (own, target), count in sorted(pairs.items(), key=lambda kv: (RANKS[kv[0][0]], kv[0][0], RANKS[kv[0][1]])):
            kind = direction(own, target)
            print(f"{own:<12}{target:<12}{count:>9}  {'down' if kind == 'lower' else kind.upper()}")
    print(f"{len(offences)} include(s) or link(s) against the layering")
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main())
