"""Counts the lines an aligned comparison shows for code: lines1 + lines2 of every hunk in an
executable section (code flag 0x20 or execute permission 0x20000000 in its characteristics).

    code_hunk_lines.py ALIGNED.json SECTIONS1.json SECTIONS2.json

ALIGNED.json is `ferlo-cli compare --aligned --json` output, SECTIONSn.json is
`ferlo-cli sections --json` of each file. Prints the count."""
import json
import sys


def code_sections(path):
    with open(path) as f:
        table = json.load(f)["sections"]
    return {s["name"] for s in table if int(s["characteristics"], 16) & 0x20000020}


def main(aligned, sections1, sections2):
    with open(aligned) as f:
        hunks = json.load(f)["hunks"]
    code1, code2 = code_sections(sections1), code_sections(sections2)
    print(sum(len(h["lines1"]) + len(h["lines2"]) for h in hunks
              if h["file1"]["section"] in code1 or h["file2"]["section"] in code2))


if __name__ == "__main__":
    main(*sys.argv[1:4])
