#!/usr/bin/env python3
"""Seeds for the scene-file fuzz targets from whole scene files: for each class a scene holds,
a small scene of the same settings, terrain and trailer with the first two objects of that class
(a house with its doors, windows and lamps, a deck with its stairs), so that the fuzzer starts
from every class's record without paying for the whole scene on every input.

    scripts/scene-seeds.py <out folder> <scene.tks>...
"""
import os
import sys

# Classes that name one another by handle go together.
TOGETHER = [["Building", "Door", "Window", "BuildingLight"], ["Deck", "DeckStairs"]]


def split(path, out):
    lines = open(path, encoding="latin-1").read().split("\n")
    start = lines.index("[SceneObjects]=0") + 1
    end = next(i for i, line in enumerate(lines) if line.startswith("FilterCount="))
    header, trailer = lines[:start], lines[end:]
    records = []
    for line in lines[start:end]:
        if line.startswith("[Class]="):
            records.append([line])
        elif records:
            records[-1].append(line)
    by_class = {}
    for record in records:
        by_class.setdefault(record[0][len("[Class]="):], []).append(record)
    terrain = by_class.get("Terrain", [[]])[0]
    stem = os.path.splitext(os.path.basename(path))[0].replace(" ", "_").lower()
    done = {"Terrain"}
    for name in by_class:
        if name in done:
            continue
        group = next((g for g in TOGETHER if name in g), [name])
        done.update(group)
        chosen = [line for member in group for record in by_class.get(member, [])[:2] for line in record]
        seed = os.path.join(out, f"{stem}_{group[0].lower()}.tks")
        with open(seed, "w", encoding="latin-1") as f:
            f.write("\n".join(header + terrain + chosen + trailer))


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    for scene in sys.argv[2:]:
        split(scene, sys.argv[1])


if __name__ == "__main__":
    main()
