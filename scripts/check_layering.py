#!/usr/bin/env python3
"""Fails when a module of src/ includes a header of a module it does not declare.

Every module of the core is a library declared in src/CMakeLists.txt with the modules it
depends on; configuring writes them to module_layers.txt in the build folder, one module a
line: its folder under src/, then the folders it may include from. A module's sources are
the files directly in its folder (a sub-folder is a module of its own). An include names the
module whose folder is its longest leading match; includes of headers outside src/ (system
and third-party headers, <...>) are not judged.

    python3 scripts/check_layering.py BUILD_DIR/module_layers.txt SRC_DIR
"""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def read_layers(path):
    layers = {}
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        fields = line.split()
        if fields:
            layers[fields[0]] = set(fields[1:])
    return layers


def module_of(include, folders):
    best = None
    for folder in folders:
        if include.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    layers = read_layers(sys.argv[1])
    src = Path(sys.argv[2])
    problems = []
    for folder, allowed in sorted(layers.items()):
        for source in sorted((src / folder).glob("*")):
            if source.suffix not in (".cpp", ".h"):
                continue
            text = source.read_text(encoding="utf-8")
            for match in INCLUDE.finditer(text):
                target = module_of(match.group(1), layers)
                if target is None or target == folder or target in allowed:
                    continue
                line = text.count("\n", 0, match.start()) + 1
                declared = " ".join(sorted(allowed)) or "nothing"
                problems.append(
                    f"src/{folder}/{source.name}:{line}: includes \"{match.group(1)}\" of "
                    f"module {target}, which {folder} does not declare "
                    f"(it declares: {declared})")
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"{len(problems)} include(s) across undeclared module boundaries; declare the "
              "dependency in src/CMakeLists.txt or move the code. The front ends (gui, cli) "
              "stand on session, shell and base alone: give session/ the action, or a header "
              "that re-exports the value type they show.", file=sys.stderr)
        return 1
    print(f"layering: {len(layers)} modules, every include declared")
    return 0


if __name__ == "__main__":
    sys.exit(main())
