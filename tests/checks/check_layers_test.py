#!/usr/bin/env python3
"""The layer check on a small tree of its own: which includes it reports and which it lets by.

  check_layers_test.py PATH/TO/check_layers.py
"""

import pathlib
import subprocess
import sys
import tempfile

# (file, include line, reported?)
CASES = [
    ("engine/image/a.cpp", '#include "engine/foundation/loaded_file.h"', False),
    ("engine/image/a.cpp", '#include "engine/aligned/aligned_compare.h"', True),
    ("engine/image/a.cpp", '  #  include "engine/decoder/decoder.h"', True),
    ("engine/image/a.cpp", '// #include "engine/aligned/aligned_compare.h"', False),
    ("engine/decoder/b.cpp", '#include "engine/decoder/instruction.h"', False),
    ("engine/decoder/b.cpp", '#include "engine/foundation/byte_reader.h"', True),
    ("engine/same_offset/c.cpp", '#include "engine/decoder/decoder.h"', False),
    ("engine/same_offset/c.cpp", '#include "engine/image/image_model.h"', True),
    ("engine/same_offset/c.cpp", '#include "engine/aligned/aligned_compare.h"', True),
    ("engine/aligned/input/d.cpp", '#include "engine/image/image_model.h"', False),
    ("engine/aligned/input/d.cpp", '#include "ui/core/texts.h"', True),
    ("engine/aligned/input/d.cpp", '#include "settings/compare_options.h"', True),
    ("engine/folder/e.cpp", '#include "engine/same_offset/job.h"', False),
    ("engine/folder/e.cpp", '#include "engine/report/report.h"', True),
    ("engine/folder/e.cpp", '#include "engine/foundation/pe_layout.h"', True),
    ("engine/image/a.cpp", '#include "engine/foundation/pe_layout.h"', False),
    ("ui/core/h.cpp", '#include "engine/foundation/pe_layout.h"', True),
    ("engine/foundation/f.cpp", "#include <windows.h>", False),
    ("engine/report/g.cpp", "#include <windows.h>", True),
    ("ui/core/h.cpp", "#include <queue>", False),
    ("ui/core/h.cpp", "#include <QWidget>", True),
    ("ui/core/h.cpp", "#include <windows.h>", True),
    ("ui/qt/i.cpp", '#include "ui/core/main_window.h"', False),
    ("ui/qt/i.cpp", '#include "ui/win32/main_window.h"', True),
    ("ui/win32/j.cpp", "#include <commctrl.h>", False),
    ("ui/win32/j.cpp", '#include "ui/qt/main_window.h"', True),
    ("cli/k.cpp", '#include "engine/report/report.h"', False),
    ("cli/k.cpp", '#include "ui/core/texts.h"', True),
    ("tests/image/l.cpp", '#include "ui/qt/main_window.h"', False),
]


def main():
    checker = pathlib.Path(sys.argv[1]).resolve()
    with tempfile.TemporaryDirectory() as tree:
        lines = {}
        expected = set()
        for path, include, reported in CASES:
            lines.setdefault(path, []).append(include)
            if reported:
                expected.add(f"{path}:{len(lines[path])}")
        for path, text in lines.items():
            (pathlib.Path(tree) / path).parent.mkdir(parents=True, exist_ok=True)
            (pathlib.Path(tree) / path).write_text("\n".join(text) + "\n")
        run = subprocess.run([sys.executable, checker, *lines], cwd=tree, text=True,
                             capture_output=True)
    found = {":".join(line.split(":")[:2]) for line in run.stdout.splitlines()}
    ok = found == expected and run.returncode == (1 if expected else 0)
    for place in sorted(expected - found):
        print(f"not reported: {place}")
    for place in sorted(found - expected):
        print(f"reported wrongly: {place}")
    if not ok and found == expected:
        print(f"exit status {run.returncode}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
