#!/usr/bin/env python3
"""Fails when a module of src/ includes a header of a module it does not declare.

Every module of the core is a library declared in src/CMakeLists.txt with the modules it
depends on; configuring writes them to module_layers.txt in the build folder, one module a
line: its folder under src/, then the folders it may include from. A module's sources are
the files directly in its folder (a sub-folder is a module of its own). An include names the
module whose folder is its longest leading match; includes of headers outside src/ (system
and third-party headers, <...>) are not judged by it.

The front ends take from the modules below session/ only the headers of
EXPORTABLE_VALUE_HEADERS: values the front ends show or pass, with pure functions over them.
A session header re-exports (an include marked "IWYU pragma: export") no other header, and
the session headers a front end includes, followed through the session headers they
include, include no other header below session/ at all, plain or re-exported: what does the
work (reads, writes, fetches, runs) is called through a session function, and a class of it
that a session class holds is held behind a pointer, its header included by the session's
.cpp alone.

The calls that only one operating system has live in base/, and code-page conversion in
text/code_page.cpp: no other file includes a POSIX-only or Windows-only header, or asks
which system it is built for (#if on _WIN32, __linux__ and the like).

    python3 scripts/check_layering.py BUILD_DIR/module_layers.txt SRC_DIR
"""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.MULTILINE)
SYSTEM_TEST = re.compile(
    r'^\s*#\s*(?:if|ifdef|ifndef|elif)\b.*\b(_WIN32|_WIN64|__linux__|__unix__|__APPLE__|'
    r'_MSC_VER|__MINGW32__|__MINGW64__|_POSIX_VERSION)\b', re.MULTILINE)
# Headers that only POSIX systems have, and those that only Windows has.
POSIX_ONLY = re.compile(
    r'^(unistd|fcntl|signal|poll|pthread|iconv|dirent|pwd|grp|netdb|termios|dlfcn|syslog|'
    r'langinfo|spawn|sched|semaphore|strings|libgen|glob|fnmatch|wordexp|utime)\.h$|'
    r'^(sys|netinet|arpa)/')
WINDOWS_ONLY = re.compile(
    r'^(windows|winsock2?|ws2tcpip|io|direct|aclapi|sddl|shlobj|shellapi|winbase|conio|'
    r'tchar|wincrypt|bcrypt|winnls|fileapi|processthreadsapi|synchapi|wchar_windows)\.h$',
    re.IGNORECASE)
EXPORT = re.compile(r'^\s*#\s*include\s+"([^"]+)"[^\n]*IWYU pragma: export', re.MULTILINE)
# The headers below session/ that a session header may re-export to the front ends, each
# with why it is a value the front ends show or pass and not a piece of the work.
EXPORTABLE_VALUE_HEADERS = {
    "collect/item_list.h": "a list row and the ItemList model the list panel edits",
    "collect/collection_mode.h": "CollectionMode and each mode's captions",
    "collect/page_range.h": "PageRange with its dialog's texts and its pure checks",
    "collect/address_entry.h": "AddRequest and the Address box's state; it reads nothing",
    "collect/item_list_results.h": "what a list command did, for the front end to show",
    "harvest/page/page_inspection.h": "an inspection and its two printed forms",
    "harvest/run/run_events.h": "RunEvents, which the front ends implement, and the summary",
    "harvest/run/offer_outcome.h": "what a single offer came to",
    "harvest/run/offer_preview.h": "the preview the 预览 dialog shows, and its ticket",
    "harvest/run/run_policy.h": "the choices a front end makes about a run: two enums",
    "catalogue/catalogue_entry.h": "an offer of the catalogue as a list shows it, and its file",
    "catalogue/source_change.h": "a change at the source as the reports and the tab show it",
    "package/package_paths.h": "the package file's names and filter: pure functions of a path",
    "web/browser_address.h": "an address the browser may open: a pure function of a text",
    "web/cookie.h": "a cookie as the login window and its browser exchange it",
}
PLATFORM_FOLDERS = ("base",)
PLATFORM_FILES = ("text/code_page.cpp",)


def platform_problems(src, folders):
    """The system-only headers and system tests outside base/ and the code-page seam."""
    problems = []
    for folder in sorted(folders):
        if folder in PLATFORM_FOLDERS:
            continue
        for source in sorted((src / folder).glob("*")):
            if source.suffix not in (".cpp", ".h") or f"{folder}/{source.name}" in PLATFORM_FILES:
                continue
            text = source.read_text(encoding="utf-8")
            for match in SYSTEM_INCLUDE.finditer(text):
                header = match.group(1)
                if POSIX_ONLY.search(header) or WINDOWS_ONLY.search(header):
                    line = text.count("\n", 0, match.start()) + 1
                    problems.append(f"src/{folder}/{source.name}:{line}: includes <{header}>, "
                                    "which one system alone has; call it through base/")
            for match in SYSTEM_TEST.finditer(text):
                line = text.count("\n", 0, match.start()) + 1
                problems.append(f"src/{folder}/{source.name}:{line}: asks for {match.group(1)}; "
                                "what differs between systems belongs in base/")
    return problems


def export_problems(src):
    """Re-exports of session headers that are not value headers."""
    problems = []
    for header in sorted((src / "session").glob("*.h")):
        text = header.read_text(encoding="utf-8")
        for match in EXPORT.finditer(text):
            target = match.group(1)
            if target.startswith("session/") or target in EXPORTABLE_VALUE_HEADERS:
                continue
            line = text.count("\n", 0, match.start()) + 1
            problems.append(
                f"src/session/{header.name}:{line}: re-exports \"{target}\", which is not a "
                "value header of EXPORTABLE_VALUE_HEADERS; give session/ a function for what "
                "the front ends call there, or split the values they show into a header of "
                "their own")
    return problems


def quoted_includes(path):
    """The quoted includes of one file: (header, line) in their order."""
    text = path.read_text(encoding="utf-8")
    return [(match.group(1), text.count("\n", 0, match.start()) + 1)
            for match in INCLUDE.finditer(text)]


def reach_problems(src, layers):
    """Headers below session/ that a front end reaches through plain session includes.

    From every file of a front end (a module that declares session), each session header it
    includes is followed through the session headers that one includes, breadth first, so
    that every lower header is named once, with the shortest chain that reaches it.
    """
    problems = []
    for front_end, allowed in sorted(layers.items()):
        if "session" not in allowed:
            continue
        chains = {}  # session header -> the chain of files that reaches it
        queue = []
        for source in sorted((src / front_end).glob("*")):
            if source.suffix not in (".cpp", ".h"):
                continue
            for header, _ in quoted_includes(source):
                if module_of(header, layers) == "session" and header not in chains:
                    chains[header] = [f"src/{front_end}/{source.name}"]
                    queue.append(header)
        reported = set()
        while queue:
            header = queue.pop(0)
            path = src / header
            if not path.is_file():
                continue
            for target, line in quoted_includes(path):
                module = module_of(target, layers)
                if module == "session":
                    if target not in chains:
                        chains[target] = chains[header] + [header]
                        queue.append(target)
                    continue
                if (module is None or module in allowed or target in EXPORTABLE_VALUE_HEADERS
                        or (header, target) in reported):
                    continue
                reported.add((header, target))
                chain = " -> ".join(chains[header] + [header, target])
                problems.append(
                    f"src/{header}:{line}: includes \"{target}\" of module {module}, which "
                    f"{front_end} reaches through session/ ({chain}); keep it to the session's "
                    ".cpp: give session/ a function for what the front ends call there, hold "
                    "its class behind a pointer (a forward declaration, a pimpl), or split "
                    "the values they show into a header of EXPORTABLE_VALUE_HEADERS")
    return problems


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
    exports = export_problems(src) + reach_problems(src, layers)
    portability = platform_problems(src, layers)
    for problem in problems + exports + portability:
        print(problem, file=sys.stderr)
    if portability:
        print(f"{len(portability)} system-specific line(s) outside base/ and "
              "text/code_page.cpp.", file=sys.stderr)
    if problems:
        print(f"{len(problems)} include(s) across undeclared module boundaries; declare the "
              "dependency in src/CMakeLists.txt or move the code. The front ends (gui, cli) "
              "stand on session, shell and base alone: give session/ the action, or a header "
              "that re-exports the value type they show.", file=sys.stderr)
        return 1
    if exports:
        print(f"{len(exports)} header(s) of work from below session/ reach the front ends "
              "through session headers.", file=sys.stderr)
        return 1
    if portability:
        return 1
    print(f"layering: {len(layers)} modules, every include declared, the front ends reach "
          "only value headers below session/, system calls in base/")
    return 0


if __name__ == "__main__":
    sys.exit(main())
