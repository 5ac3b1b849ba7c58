#!/usr/bin/env python3
"""Every word of the code sections of real ARM64 PE files, decoded by our decoder (ferlo-cli
disasm --arch arm64) and by llvm-objdump -d (Debian's LLVM, the oracle), compared after the
spelling map of a64_oracle.py. Differences are counted by kind and listed; explained ones
(named in EXPLAINED below) are counted apart. Exit status 1 when an unexplained one is left.

  a64_sweep.py CLI [FILE ...] [--fetch DIR] [--show N]

--fetch DIR packs the releases of the benchmarks with `npm pack` into DIR (once) and sweeps
their ARM64 PE files: @esbuild/win32-arm64 0.28.1 and 0.28.2, 7zip-bin 5.2.0
(win/arm64/7za.exe), the napi packages @parcel/watcher-win32-arm64,
@node-rs/crc32-win32-arm64-msvc and lightningcss-win32-arm64-msvc. The files are not kept in
the repository.
"""

import argparse
import collections
import glob
import os
import re
import struct
import subprocess
import sys
import tarfile

sys.path.insert(0, os.path.dirname(__file__))
import a64_oracle  # noqa: E402

PACKAGES = ["@esbuild/win32-arm64@0.28.1", "@esbuild/win32-arm64@0.28.2", "7zip-bin@5.2.0",
            "@parcel/watcher-win32-arm64@2.6.0", "@node-rs/crc32-win32-arm64-msvc@1.10.8",
            "lightningcss-win32-arm64-msvc@1.33.0"]
SCN_CNT_CODE = 0x20
SCN_MEM_EXECUTE = 0x20000000


def fetch(directory):
    os.makedirs(directory, exist_ok=True)
    for package in PACKAGES:
        name, _, version = package[1:].partition("@") if package[0] == "@" else package.partition("@")
        archive = name.replace("/", "-") + "-" + version + ".tgz"
        if not os.path.exists(os.path.join(directory, archive)):
            subprocess.run(["npm", "pack", "--silent", package], cwd=directory, check=True,
                           stdout=subprocess.DEVNULL)
    files = []
    for archive in sorted(glob.glob(os.path.join(directory, "*.tgz"))):
        target = archive[:-4]
        if not os.path.isdir(target):
            with tarfile.open(archive) as tar:
                tar.extractall(target, filter="data")
        for path in glob.glob(os.path.join(target, "**", "*"), recursive=True):
            if os.path.isfile(path) and machine(path) == 0xAA64:
                files.append(path)
    return sorted(files)


def machine(path):
    with open(path, "rb") as f:
        head = f.read(4096)
    if head[:2] != b"MZ" or len(head) < 0x40:
        return None
    pe = struct.unpack_from("<I", head, 0x3C)[0]
    if pe + 6 > len(head) or head[pe:pe + 4] != b"PE\0\0":
        return None
    return struct.unpack_from("<H", head, pe + 4)[0]


def code_sections(path):
    """(name, file offset, size, virtual address) of each code section."""
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    image_base = struct.unpack_from("<Q", data, optional + 24)[0]
    sections = []
    for i in range(count):
        at = optional + optional_size + 40 * i
        name = data[at:at + 8].rstrip(b"\0").decode("latin-1")
        virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<IIII", data, at + 8)
        flags = struct.unpack_from("<I", data, at + 36)[0]
        if flags & (SCN_CNT_CODE | SCN_MEM_EXECUTE):
            size = min(virtual_size or raw_size, raw_size) & ~3
            sections.append((name, raw_offset, size, image_base + rva))
    return sections


def objdump_file(path):
    out = subprocess.run(["llvm-objdump", "-d", "-z", "--no-show-raw-insn",
                          "--mattr=" + a64_oracle.MATTR, path],
                         check=True, capture_output=True, text=True).stdout
    return dict(a64_oracle.parse_objdump(out))


def ours_section(cli, path, offset, size, address):
    out = subprocess.run([cli, "disasm", "--arch", "arm64", "--file", path, "--offset",
                          str(offset), "--length", str(size), "--address", format(address, "X")],
                         check=True, capture_output=True, text=True).stdout
    rows = {}
    for line in out.splitlines():
        at, _, text = line.partition(" ")
        rows[int(at, 16)] = text
    return rows


def mnemonic(text):
    return text.split()[0] if text.split() else text


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("files", nargs="*")
    parser.add_argument("--fetch")
    parser.add_argument("--show", type=int, default=30)
    args = parser.parse_args()
    files = list(args.files) + (fetch(args.fetch) if args.fetch else [])
    kinds = collections.Counter()
    examples = collections.defaultdict(list)
    total = 0
    for path in files:
        theirs = objdump_file(path)
        for name, offset, size, address in code_sections(path):
            ours = ours_section(args.cli, path, offset, size, address)
            words = 0
            for at, text in ours.items():
                words += 1
                other = theirs.get(at)
                if other is None:
                    kinds["llvm lists no word here"] += 1
                    continue
                kind = a64_oracle.compare(text, other, at)
                if kind is not None:
                    kinds[kind] += 1
                    if len(examples[kind]) < args.show:
                        examples[kind].append(f"{at:016x}  ours: {text:44} llvm: {other}")
            total += words
            print(f"{os.path.basename(path)} {name}: {words} words", file=sys.stderr)
    unexplained = 0
    print(f"{total} words in {len(files)} files")
    for kind, count in kinds.most_common():
        explained = kind in a64_oracle.EXPLAINED
        if not explained:
            unexplained += count
        print(f"  {count:8}  {'explained' if explained else 'DIFFERENT'}  {kind}")
        if not explained:
            for line in examples[kind]:
                print("            " + line)
    print(f"{unexplained} unexplained differences")
    return 1 if unexplained else 0


if __name__ == "__main__":
    sys.exit(main())
