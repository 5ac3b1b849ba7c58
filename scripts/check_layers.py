#!/usr/bin/env python3
"""Fails when a source file includes a header its room may not use.

Each row of RULES names a room (a path prefix), the include prefixes its files must not use
and why. A file is held to every row whose room its path starts with, so "engine/" rules bind
every engine room. Includes are matched as written, the quote or angle bracket included:
'"engine/report/' is a project header, '<Q' a Qt one. docs/ARCHITECTURE.md draws the arrows
these rows keep.

  scripts/check_layers.py [FILE...]   (default: every .cpp and .h git knows)
"""

import pathlib
import re
import subprocess
import sys

ENGINE_ROOMS = ("foundation", "decoder", "image", "same_offset", "aligned", "folder", "report")
QT = ("<Q",)
WIN32_VIEW = ("<windowsx.h>", "<commctrl.h>", "<commdlg.h>", "<shellapi.h>", "<shlobj.h>",
              "<objbase.h>", "<uxtheme.h>")
OPERATING_SYSTEM = ("<win", "<unistd.h>", "<sys/", "<fcntl.h>")
TOOLKIT = QT + WIN32_VIEW + OPERATING_SYSTEM


def rooms(*names):
    return tuple(f'"engine/{name}/' for name in names)


def engine_except(*allowed):
    return rooms(*(name for name in ENGINE_ROOMS if name not in allowed))


# (room, the include prefixes its files must not use, why)
RULES = [
    ("engine/", ('"ui/', '"settings/', '"cli/', '"tests/'),
     "the engine serves the views, settings and command line, never the other way"),
    ("engine/", QT + WIN32_VIEW, "the engine draws nothing"),
    ("engine/foundation/", engine_except("foundation"), "foundation stands under every room"),
    ("engine/decoder/", engine_except("decoder") + OPERATING_SYSTEM,
     "the decoder uses nothing outside itself"),
    ("engine/image/", engine_except("image", "foundation") + OPERATING_SYSTEM,
     "the image model stands on foundation alone"),
    ("engine/image/clr/", ('"engine/image/pdb/', '"engine/image/demangle/'),
     "the metadata reader stands on the image model's bounded reads alone"),
    ("engine/image/pdb/", ('"engine/image/clr/',), "a PDB knows nothing of managed metadata"),
    ("engine/image/demangle/", ('"engine/image/clr/',), "the demanglers read C++ names only"),
    ("engine/same_offset/", engine_except("same_offset", "decoder", "foundation") +
     OPERATING_SYSTEM, "Normal and Hard mode use the decoder and foundation, no image model"),
    ("engine/aligned/", engine_except("aligned", "image", "decoder", "foundation") +
     OPERATING_SYSTEM, "aligned mode uses the image model, the decoder and foundation"),
    ("engine/folder/", rooms("report", "decoder") + OPERATING_SYSTEM,
     "report includes folder, and the pairs are compared by the methods' rooms"),
    ("engine/report/", rooms("image", "decoder") + OPERATING_SYSTEM,
     "report writes results; it reads no image and decodes nothing"),
    ("settings/", ('"ui/', '"cli/') + engine_except("foundation") + QT + WIN32_VIEW,
     "the settings serve the views and know no comparison"),
    ("cli/", ('"ui/', '"settings/') + QT + ("<windowsx.h>", "<commctrl.h>", "<commdlg.h>"),
     "the command line drives the engine alone and opens no window"),
    ("ui/core/", ('"ui/qt/', '"ui/win32/', '"cli/') + TOOLKIT,
     "the window logic serves both views, knows neither and is toolkit-free"),
    ("ui/qt/", ('"ui/win32/', '"cli/') + WIN32_VIEW + ("<win",),
     "a view never includes the other view"),
    ("ui/win32/", ('"ui/qt/', '"cli/') + QT, "a view never includes the other view"),
]
# PE offsets are read by pe_image, the file classifier and the image readers; the rest ask them.
RULES += [(room, ('"engine/foundation/pe_layout.h"',),
           "PE offsets are read by pe_image and engine/image alone; ask the image model")
          for room in ("engine/decoder/", "engine/same_offset/", "engine/aligned/",
                       "engine/folder/", "engine/report/", "settings/", "cli/", "ui/")]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"][^>"]*[>"])')


def sources(arguments):
    if arguments:
        return arguments
    listed = subprocess.run(["git", "ls-files", "*.cpp", "*.h"], check=True, text=True,
                            capture_output=True).stdout
    return listed.split()


def broken_rules(path):
    rules = [rule for rule in RULES if path.startswith(rule[0])]
    if not rules:
        return
    text = pathlib.Path(path).read_text(encoding="utf-8", errors="replace")
    for number, line in enumerate(text.splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        included = match.group(1)
        for room, forbidden, why in rules:
            prefix = next((p for p in forbidden if included.startswith(p)), None)
            if prefix:
                yield f"{path}:{number}: includes {included}, but {room} must not include {prefix}: {why}"


def main():
    failures = [failure for path in sources(sys.argv[1:]) for failure in broken_rules(path)]
    for failure in failures:
        print(failure)
    if failures:
        print(f"check_layers: {len(failures)} include(s) cross a wall", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
