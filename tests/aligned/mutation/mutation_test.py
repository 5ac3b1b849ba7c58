#!/usr/bin/env python3
"""The mutation harness of the aligned comparison: real files edited one edit at a time (an
operand, an opcode, an instruction inserted, removed or overwritten, an export or import
renamed, an unwind handler, a relocation dropped, a resource string, a jump-table entry, a
vtable slot; and the edits that change nothing a program does: the time stamp, the checksum,
the debug GUID, the padding between functions), each copy compared with its file by
`ferlo-cli compare --aligned --json`. A real edit must be reported (exit 1) and located in
its function or table; a noise edit must give exit 0 with nothing reported. edits.py holds
the kinds and what each must give.

Prints the outcomes by kind. With --known, the run fails when a case's outcome is not the
one the list gives (ok when it lists none): a failure not listed, and a listed one that no
longer happens, so that the list gets shorter; --write-known writes the list of this run.

  mutation_test.py --cli ferlo-cli --input FILE[=WITH_SYMBOLS] ... [--per-kind N]
                   [--objdump32 X --objdump64 X --nm32 X --nm64 X] [--known LIST]
"""

import argparse
import concurrent.futures
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from code_map import CodeMap, disassemble, read_symbols  # noqa: E402
from edits import KINDS, Target  # noqa: E402
from pe_image import Image  # noqa: E402

OUTCOMES = ("ok", "same", "unlocated", "reported", "error")
MEANING = {
    "same": "a real edit gave exit 0",
    "unlocated": "reported, but not in the edited function or table",
    "reported": "a noise edit reported as a change",
    "error": "exit status 2 or more, a crash, or no JSON document",
}


def short_names(names, cxxfilt):
    """C++ names demangled and cut to the qualified name ("Stack<int>::pop")."""
    mangled = sorted(n for n in names if n.startswith("_Z"))
    if not mangled or not cxxfilt:
        return {}
    plain = subprocess.run([cxxfilt], input="\n".join(mangled), capture_output=True, text=True,
                           check=True).stdout.splitlines()
    shortened = {}
    for name, text in zip(mangled, plain):
        text = text.split("(", 1)[0]
        depth, start = 0, 0
        for i, c in enumerate(text):
            depth += c == "<"
            depth -= c == ">"
            if c == " " and depth == 0:
                start = i + 1
        shortened[name] = text[start:].replace(" ", "")
    return shortened


def short_paths(paths):
    """Each path by its file name, or by as many of its last parts as tell it from the other
    paths ("ia32/7za.exe", "x64/7za.exe")."""
    names = []
    for path in paths:
        parts = 1
        while parts < len(path.parts) and any(
                other != path and other.parts[-parts:] == path.parts[-parts:] for other in paths):
            parts += 1
        names.append("/".join(path.parts[-parts:]))
    return names


def load(path, name, symbols_path, args):
    names = None
    if symbols_path:
        names = [s.name for s in Image(symbols_path.read_bytes()).sections]
    image = Image(path.read_bytes(), names)
    objdump = args.objdump64 if image.bits == 64 else args.objdump32
    nm = args.nm64 if image.bits == 64 else args.nm32
    symbols = read_symbols(nm, symbols_path, image) if symbols_path else None
    code = CodeMap(image, disassemble(objdump, path, image), symbols)
    renamed = short_names({f.name for f in code.functions}, shutil.which("c++filt"))
    for function in code.functions:
        function.name = renamed.get(function.name, function.name)
    return Target(name, image, code)


def cases_of(target, kinds, per_kind):
    chosen = []
    for kind in kinds:
        seen = {}
        for case in KINDS[kind](target, per_kind):
            n = seen[case.label] = seen.get(case.label, 0) + 1
            case.id = "%s:%s:%s%s" % (target.name, kind, case.label, "" if n == 1 else "#%d" % n)
            chosen.append(case)
    return chosen


def covers(place, rva, base):
    if not place or place.get("start") is None:
        return False
    start, end = place["start"] - base, place["end"] - base
    return start <= rva < end or start == end == rva


def outcome(case, target, status, text):
    if status not in (0, 1):
        return "error"
    try:
        document = json.loads(text)
    except ValueError:
        return "error"
    base = target.image.image_base
    hunks, functions = document.get("hunks", []), document.get("functions", [])
    tables = document.get("tables", [])
    if case.expect == "noise":
        changed = [f for f in functions if f.get("status") != "moved"]
        return "ok" if status == 0 and not hunks and not changed and not tables else "reported"
    if status == 0:
        return "same"

    def function_changed(f):
        """A function reported changed that starts in `f`, or that holds the edit (the
        comparison's function may hold more than the code map's: Go's duffcopy, whose calls
        into its middle the code map takes for functions); removed, when nothing of `f` but
        filler is left (an import thunk nothing calls, its jump overwritten)."""
        statuses = ("changed", "removed") if case.whole else ("changed",)
        return any(e.get("status") in statuses and e.get("file1") is not None and
                   (f.start <= e["file1"] - base < f.limit or
                    covers(e.get("range1"), case.rva, base)) for e in functions)

    if case.expect == "code":
        f = case.function
        inside = any((h.get("file1") or {}).get("start") is not None and
                     h["file1"]["start"] - base <= f.limit and h["file1"]["end"] - base >= f.start
                     for h in hunks)
        return "ok" if inside and function_changed(f) else "unlocated"
    if any(t.get("table") == case.table for t in tables):
        return "ok"
    if case.bytes_do and (any(covers(h.get("file1"), case.rva, base) for h in hunks) or
                          (case.function is not None and function_changed(case.function))):
        return "ok"
    return "unlocated"


def run_case(number, case, target, path, work, cli, keep):
    data = bytearray(target.image.data)
    case.apply(data)
    if data == target.image.data:
        return case, target, None  # the edit found the bytes as it would make them
    name = "".join(c if c.isalnum() or c in "+-_." else "_" for c in case.id)[:120]
    copy = (keep or work) / ("%d_%s%s" % (number, name, path.suffix))
    copy.write_bytes(data)
    try:
        run = subprocess.run([cli, "compare", "--aligned", "--json", str(path), str(copy)],
                             capture_output=True, text=True, timeout=120,
                             env=dict(os.environ, FERLO_JOBS="1"))
        return case, target, outcome(case, target, run.returncode, run.stdout)
    except subprocess.TimeoutExpired:
        return case, target, "error"
    finally:
        if not keep:
            copy.unlink()


def read_known(path):
    known = {}
    for line in pathlib.Path(path).read_text().splitlines():
        fields = line.split("#", 1)[0].split()
        if fields:
            known[fields[0]] = fields[-1]
    return known


def write_known(path, results):
    header = [line for line in pathlib.Path(path).read_text().splitlines()
              if line.startswith("#")] if pathlib.Path(path).exists() else []
    rows = sorted((case.id, got) for case, got in results if got != "ok")
    width = min(max([len(i) for i, _ in rows] + [0]), 72)
    lines = header + ["%-*s  %s" % (width, i, got) for i, got in rows]
    pathlib.Path(path).write_text("\n".join(lines) + "\n")


def table(results):
    by_kind = {}
    for case, got in results:
        by_kind.setdefault(case.kind, {o: 0 for o in OUTCOMES})[got] += 1
    lines = ["%-16s %6s %6s  %s" % ("kind", "cases", "ok %", "  ".join(OUTCOMES[1:]))]
    for kind in KINDS:
        if kind in by_kind:
            counts = by_kind[kind]
            total = sum(counts.values())
            lines.append("%-16s %6d %6.1f  %s" % (kind, total, 100.0 * counts["ok"] / total,
                                                  "  ".join("%*d" % (len(o), counts[o])
                                                            for o in OUTCOMES[1:])))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--input", action="append", required=True,
                        help="FILE or FILE=WITH_SYMBOLS (its with-symbols build)")
    parser.add_argument("--per-kind", type=int, default=4,
                        help="cases of each kind on each file (0: every place found)")
    parser.add_argument("--kinds", default=",".join(KINDS))
    parser.add_argument("--objdump32", default="i686-w64-mingw32-objdump")
    parser.add_argument("--objdump64", default="x86_64-w64-mingw32-objdump")
    parser.add_argument("--nm32", default="i686-w64-mingw32-nm")
    parser.add_argument("--nm64", default="x86_64-w64-mingw32-nm")
    parser.add_argument("--known", help="the known-failure list to check the run against")
    parser.add_argument("--write-known", action="store_true",
                        help="write this run's failures to the --known list instead")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--show", action="store_true", help="print every failing case")
    parser.add_argument("--by-file", action="store_true", help="a table for each file too")
    parser.add_argument("--keep", type=pathlib.Path, help="keep the edited copies here")
    args = parser.parse_args()
    kinds = args.kinds.split(",")

    work_items = []
    inputs = [given.partition("=") for given in args.input]
    names = short_paths([pathlib.Path(path) for path, _, _ in inputs])
    for (path, _, symbols), name in zip(inputs, names):
        path = pathlib.Path(path)
        target = load(path, name, pathlib.Path(symbols) if symbols else None, args)
        work_items += [(case, target, path) for case in cases_of(target, kinds, args.per_kind)]

    results = []
    with tempfile.TemporaryDirectory() as work, \
            concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        if args.keep:
            args.keep.mkdir(parents=True, exist_ok=True)
        runs = [pool.submit(run_case, n, case, target, path, pathlib.Path(work), args.cli,
                            args.keep) for n, (case, target, path) in enumerate(work_items)]
        for run in runs:
            case, target, got = run.result()
            if got is not None:
                results.append((case, got))

    if args.by_file:
        for name in dict.fromkeys(case.id.split(":", 1)[0] for case, _ in results):
            print("== %s\n%s\n" % (name, table([r for r in results
                                                 if r[0].id.startswith(name + ":")])))
        print("== all files")
    print(table(results))
    print("%d cases; %s" % (len(results), "; ".join("%s: %s" % kv for kv in MEANING.items())))
    if args.show:
        for case, got in results:
            if got != "ok":
                print("  %-9s %s" % (got, case.id))
    if not args.known:
        return 0
    if args.write_known:
        write_known(args.known, results)
        return 0
    known = read_known(args.known)
    wrong = []
    for case, got in results:
        listed = known.pop(case.id, "ok")
        if got != listed:
            wrong.append("%s: %s, known_failures lists %s" % (case.id, got, listed))
    if args.kinds == ",".join(KINDS):
        wrong += ["%s: listed as %s, but no such case" % kv for kv in known.items()]
    for line in wrong:
        print("MISMATCH " + line)
    if wrong:
        print("%d cases differ from %s (when they got better, shorten it: --write-known)" %
              (len(wrong), args.known))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
