#!/usr/bin/env python3
"""compare_packages.py LINUX_PACKAGE WINDOWS_PACKAGE

Whether two Taobao Assistant 5.x packages (GBK CSV) harvested from the same answers with the
same options hold the same rows. Two things differ between any two runs by design, on one
system as well: the digest names of the pictures (made from the clock) and the made-up
property ids (random). Each is read as a name, renamed in the order it first appears in its
row, so that a row must still name the same picture or id in the same places. The package's
picture folders must hold the same files by their bytes (their names are the ones above, and
the folders' own are the titles). Prints what differs; exit code 1 when anything does.
"""
import csv
import hashlib
import pathlib
import re
import sys

DIGEST = re.compile(r"(?<![0-9a-f])[0-9a-f]{32}(?![0-9a-f])")
MADE_UP_ID = re.compile(r"(?<![0-9])999[0-9]{5}(?![0-9])")


def rows(package):
    with open(package, encoding="gbk", errors="surrogateescape", newline="") as text:
        return list(csv.reader(text))


def renamed(row):
    names = {}

    def name(match):
        return names.setdefault(match.group(0), f"<{len(names) + 1}>")

    return [MADE_UP_ID.sub(name, DIGEST.sub(name, field)) for field in row]


def picture_files(package):
    """The files of the package's picture folder (its path less ".csv"), by their bytes."""
    folder = pathlib.Path(package).with_suffix("")
    return sorted(hashlib.sha256(file.read_bytes()).hexdigest()
                  for file in folder.rglob("*") if file.is_file())


def main():
    linux, windows = sys.argv[1], sys.argv[2]
    linux_rows, windows_rows = rows(linux), rows(windows)
    differences = 0
    if len(linux_rows) != len(windows_rows):
        print(f"{len(linux_rows)} rows on Linux, {len(windows_rows)} on Windows")
        differences += 1
    for number, (a, b) in enumerate(zip(linux_rows, windows_rows)):
        a, b = renamed(a), renamed(b)
        if len(a) != len(b):
            print(f"row {number}: {len(a)} fields on Linux, {len(b)} on Windows")
            differences += 1
        for field, (x, y) in enumerate(zip(a, b)):
            if x != y:
                print(f"row {number} field {field}:\n  Linux:   {x}\n  Windows: {y}")
                differences += 1
    linux_pictures, windows_pictures = picture_files(linux), picture_files(windows)
    if linux_pictures != windows_pictures:
        print(f"picture files: {len(linux_pictures)} on Linux, {len(windows_pictures)} on "
              "Windows, not the same bytes")
        differences += 1
    print(f"packages: {len(linux_rows)} lines and {len(linux_pictures)} picture files compared, "
          f"{differences} differences")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
