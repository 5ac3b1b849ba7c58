#!/usr/bin/env python3
"""Random words under a pattern, decoded by ferlo-cli disasm --arch arm64 and by llvm-objdump,
differences listed (after the spelling map of a64_oracle.py). For developing the tables:

  a64_random.py CLI [PATTERN ...] [-n COUNT]

PATTERN is a 32-character string of 0, 1 and x (any bit), e.g. x0010001xxxxxxxxxxxxxxxxxxxxxxx;
without one, any word.
"""

import argparse
import random
import struct
import sys

sys.path.insert(0, __import__("os").path.dirname(__file__))
import a64_oracle  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("patterns", nargs="*", default=["x" * 32])
    parser.add_argument("-n", type=int, default=20000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--show", type=int, default=40)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    words = []
    for pattern in args.patterns:
        pattern = pattern.replace(" ", "")
        assert len(pattern) == 32, pattern
        fixed = int(pattern.replace("x", "0"), 2)
        free = int("".join("1" if c == "x" else "0" for c in pattern), 2)
        words += [fixed | (rng.getrandbits(32) & free) for _ in range(args.n)]
    code = b"".join(struct.pack("<I", w) for w in words)
    theirs = dict(a64_oracle.objdump_words(code))
    ours = dict(a64_oracle.ours_words(args.cli, code))
    differences = 0
    for i, word in enumerate(words):
        o, t = ours.get(4 * i, "?"), theirs.get(4 * i, "?")
        if not a64_oracle.same(o, t, 4 * i):
            differences += 1
            if differences <= args.show:
                print(f"{word:08x}  ours: {o:40}  llvm: {t}")
    print(f"{len(words)} words, {differences} differences")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
