#!/usr/bin/env python3
"""Fails when code of src/ turns a path into narrow text, or narrow text into a path, by itself.

On Windows the standard library converts path::string() and path(std::string) in the ANSI
code page, where Chinese names are garbled; every text inside the program is UTF-8. The one
place a path and text meet is src/base/path_text.h (pathOfUtf8, utf8Of, genericUtf8Of), and
this check refuses, everywhere else in src/:

- `.string()` and `.generic_string()` (in src/ only paths have them): utf8Of, genericUtf8Of;
- `std::filesystem::path(x)`, `fs::path{x}` or `fs::path name{x}` made from anything but a
  string literal: pathOfUtf8(x) (`fs::path name(x)` reads like a function's declaration, and
  is not judged);
- `u8path(`, deprecated, and the seam's own business.

A conversion the compiler makes unasked (a std::string passed where a path is taken) has no
mark in the text to find; it is the reviewer's, and the Windows suites', to catch.

    python3 scripts/check_path_text.py SRC_DIR
"""
import re
import sys
from pathlib import Path

SEAM = ("base/path_text.h", "base/path_text.cpp")
COMMENT = re.compile(r'//.*$', re.MULTILINE)
STRING_LITERAL = re.compile(r'"(?:[^"\\\n]|\\.)*"')
RULES = [
    (re.compile(r'\.(?:generic_)?string\(\)'),
     "a path as narrow text (the ANSI code page on Windows); use utf8Of or genericUtf8Of"),
    (re.compile(r'\b(?:std::filesystem|filesystem|fs)::path(?:\s*\(|(?:\s+\w+)?\s*\{)\s*(?![\s)}"])'),
     "a path made from narrow text (read in the ANSI code page on Windows); use pathOfUtf8"),
    (re.compile(r'\bu8path\s*\('), "u8path; use pathOfUtf8"),
]


def problems_in(source, name):
    # Comments and the insides of string literals say nothing about the code.
    text = COMMENT.sub("", source.read_text(encoding="utf-8"))
    text = STRING_LITERAL.sub('"STRING"', text)
    found = []
    for rule, why in RULES:
        for match in rule.finditer(text):
            line = text.count("\n", 0, match.start()) + 1
            found.append(f"src/{name}:{line}: {why}")
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    src = Path(sys.argv[1])
    problems = []
    for source in sorted(src.rglob("*")):
        name = source.relative_to(src).as_posix()
        if source.suffix in (".cpp", ".h") and name not in SEAM:
            problems += problems_in(source, name)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"{len(problems)} conversion(s) between paths and text outside base/path_text.h.",
              file=sys.stderr)
        return 1
    print("path text: every conversion between paths and text goes through base/path_text.h")
    return 0


if __name__ == "__main__":
    sys.exit(main())
