#!/usr/bin/env python3
"""The layering check over small source trees: what a front end reaches through session/."""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "check_layering.py"
LAYERS = "base\ncollect base\nsession base collect\ncli session base\n"


def check(files):
    """The check's exit code and its messages over a tree of `files` (path: text)."""
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder)
        (root / "module_layers.txt").write_text(LAYERS, encoding="utf-8")
        for name in ("base", "collect", "session", "cli"):
            (root / "src" / name).mkdir(parents=True)
        for path, text in files.items():
            (root / "src" / path).write_text(text, encoding="utf-8")
        done = subprocess.run(
            [sys.executable, str(SCRIPT), str(root / "module_layers.txt"), str(root / "src")],
            capture_output=True, text=True, check=False)
        return done.returncode, done.stderr


class ReachTest(unittest.TestCase):
    def test_a_lower_header_two_session_headers_down_fails_with_its_chain(self):
        code, message = check({
            "cli/main.cpp": '#include "session/face.h"\n',
            "session/face.h": '#include "base/result.h"\n#include "session/inner.h"\n',
            "session/inner.h": '#pragma once\n#include "collect/item_list_store.h"\n',
        })
        self.assertEqual(code, 1)
        self.assertIn('src/session/inner.h:2: includes "collect/item_list_store.h"', message)
        self.assertIn("(src/cli/main.cpp -> session/face.h -> session/inner.h -> "
                      "collect/item_list_store.h)", message)
        self.assertIn("hold its class behind a pointer", message)

    def test_what_the_front_ends_do_not_reach_passes(self):
        for name, files in [
            ("a value header of the list",
             {"cli/main.cpp": '#include "session/face.h"\n',
              "session/face.h": '#include "collect/item_list.h"\n'}),
            ("the work in the session's .cpp",
             {"cli/main.cpp": '#include "session/face.h"\n',
              "session/face.h": "#pragma once\n",
              "session/face.cpp": '#include "collect/item_list_store.h"\n'}),
            ("a session header no front end includes",
             {"cli/main.cpp": '#include "session/face.h"\n',
              "session/face.h": "#pragma once\n",
              "session/inner.h": '#include "collect/item_list_store.h"\n'}),
        ]:
            with self.subTest(name):
                code, message = check(files)
                self.assertEqual(code, 0, message)

    def test_a_re_export_of_work_fails_even_unreached(self):
        code, message = check({
            "session/inner.h": '#include "collect/item_list_store.h"  // IWYU pragma: export\n',
        })
        self.assertEqual(code, 1)
        self.assertIn('re-exports "collect/item_list_store.h"', message)


if __name__ == "__main__":
    unittest.main()
