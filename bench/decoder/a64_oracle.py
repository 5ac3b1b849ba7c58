"""The A64 decoder beside llvm-objdump: running both on the same bytes, and the spelling map
that lets their texts be compared (bench/decoder/a64_sweep.py, a64_random.py).

The map, applied to both texts:
  * comments go ("// =0x..", "<symbol+0x10>"), blanks fold to one, "{ v0.16b }" is "{v0.16b}";
  * every number is read for its value: llvm's "#0x1f" / "#31" / "0x1400" and our "#1Fh" /
    "0000000000001400h" are the same; floating-point constants compare by value;
  * case is ignored (system register names are upper case on both sides);
  * a system register we write by its encoding (S3_0_C9_C11_0) where llvm has a name for it
    is explained when llvm-mc assembles both to the same word;
  * "mov Rd, #imm" compares as the register's bit pattern (llvm writes it signed, we write a
    bit mask unsigned), and llvm's "adr Xd, #offset" as the target it names;
  * LLVM 14's "subps xzr, Xn, Xm" is the manual's alias "cmpp Xn, Xm".
What the map does not cover counts as a difference and is listed.
"""

import os
import re
import subprocess
import tempfile

NUMBER = re.compile(
    r"(?<![\w.])(-?)(?:0x([0-9a-fA-F]+)|([0-9A-F]+)h|([0-9]+\.[0-9]+(?:e[-+]?[0-9]+)?)|([0-9]+))(?![\w.])"
)
MATTR = ("+v8.7a,+sve2,+sme,+crypto,+sha3,+sm4,+fp16fml,+bf16,+i8mm,+mte,+tme,+rcpc,"
         "+spe,+ras,+f32mm,+f64mm,+ls64,+xs,+hbc,+mops,+brbe,+pauth,+flagm,+dotprod,+rand")


def _number(match):
    sign, hex0x, hexh, fraction, decimal = match.groups()
    if fraction is not None:
        return sign + repr(float(fraction))
    value = int(hex0x or hexh, 16) if (hex0x or hexh) else int(decimal)
    return sign + str(value)


ADR = re.compile(r"^(adr\s+\w+,\s*)#(-?\d+)$")


def normalize(text, address=0):
    """The text after the spelling map; llvm's adr shows its offset, made a target here."""
    text = text.split("//")[0].strip()
    adr = ADR.match(text)
    if adr:
        text = adr.group(1) + hex((address + int(adr.group(2))) % (1 << 64))
    text = re.sub(r"<[^>]*>", "", text)
    text = " ".join(text.replace("\t", " ").split())
    text = text.replace("{ ", "{").replace(" }", "}")
    text = NUMBER.sub(_number, text).lower().strip()
    text = re.sub(r"^subps xzr, ", "cmpp ", text)  # LLVM 14 does not show the manual's alias
    mov = MOV.match(text)
    if mov:  # mov #imm: llvm shows the value signed, we show a bit mask as such
        width = 32 if mov.group(2) == "w" else 64  # x registers and sp
        text = mov.group(1) + str(int(mov.group(3)) % (1 << width))
    return text


MOV = re.compile(r"^(mov (\w)\w*, #)(-\d+)$")


def objdump_words(code, address=0, mattr=MATTR):
    """llvm-objdump's text for every word of `code` (bytes) placed at `address`: a list of
    (offset, text), text "<unknown>" where it finds no instruction."""
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "code.bin")
        obj = os.path.join(tmp, "code.o")
        with open(raw, "wb") as f:
            f.write(code)
        subprocess.run(["llvm-objcopy", "-I", "binary", "-O", "elf64-littleaarch64",
                        "--rename-section=.data=.text,alloc,load,readonly,code", raw, obj],
                       check=True)
        out = subprocess.run(["llvm-objdump", "-d", "--no-show-raw-insn", "--mattr=" + mattr,
                              "--adjust-vma=" + hex(address), obj],
                             check=True, capture_output=True, text=True).stdout
    return parse_objdump(out)


LINE = re.compile(r"^\s*([0-9a-f]+):\s*(?:[0-9a-f]{2} [0-9a-f]{2} [0-9a-f]{2} [0-9a-f]{2}\s*)?(.*)$")


def parse_objdump(out):
    rows = []
    for line in out.splitlines():
        m = LINE.match(line)
        if m and m.group(2):
            rows.append((int(m.group(1), 16), m.group(2).strip()))
    return rows


def ours_words(cli, code, address=0):
    """Our text for every word: ferlo-cli disasm --arch arm64 over the bytes."""
    with tempfile.NamedTemporaryFile(suffix=".bin") as f:
        f.write(code)
        f.flush()
        out = subprocess.run([cli, "disasm", "--arch", "arm64", "--file", f.name, "--address",
                              format(address, "X")], check=True, capture_output=True,
                             text=True).stdout
    rows = []
    for line in out.splitlines():
        at, _, text = line.partition(" ")
        rows.append((int(at, 16) - address, text))
    return rows


SYSREG = re.compile(r"\bS([0-3])_([0-7])_C([0-9]+)_C([0-9]+)_([0-7])\b")
_sysreg_cache = {}


def _assembled(text):
    r = subprocess.run(["llvm-mc", "-triple=aarch64", "-mattr=" + MATTR, "-show-encoding"],
                       input=text + "\n", capture_output=True, text=True)
    m = re.search(r"encoding: \[(.*?)\]", r.stdout)
    return m.group(1) if m else None


def same_system_register(ours, theirs):
    """Whether llvm's name for a system register we write as S<op0>_<op1>_C<n>_C<m>_<op2> is
    that register: both spellings assembled by llvm-mc to the same word."""
    ours_reg = SYSREG.search(ours)
    if not ours_reg:
        return False
    words = theirs.split()
    if len(words) < 3:
        return False
    name = words[2] if words[0] == "mrs" else words[1].rstrip(",")
    key = (ours_reg.group(0), name, words[0])
    if key not in _sysreg_cache:
        named = theirs.split("//")[0].strip()
        a = _assembled(named.replace(name, ours_reg.group(0)))
        b = _assembled(named)
        _sysreg_cache[key] = a is not None and a == b
    if not _sysreg_cache[key]:
        return False
    return normalize(ours.replace(ours_reg.group(0), name)) == normalize(theirs)


# Differences that are not faults, by kind (see compare).
EXPLAINED = {
    "system register named by llvm only": "outside our name table: written by its encoding",
    "sve / sme word llvm decodes": "measured only, by design: one item with its word",
    "sve / sme word llvm leaves unknown": "measured only: the space is not taken apart",
}


def compare(ours, theirs, address=0):
    """None when our text and llvm's say the same after the spelling map, else the kind of
    difference (a key of EXPLAINED when it is no fault)."""
    if ours.startswith("sve ") or ours.startswith("sme "):
        return ("sve / sme word llvm leaves unknown" if theirs == "<unknown>"
                else "sve / sme word llvm decodes")
    if ours == "???":
        return None if theirs == "<unknown>" else "llvm decodes, we do not: " + theirs.split()[0]
    if ours != " ".join(ours.split()):
        return "stray blanks in our text"
    if theirs == "<unknown>":
        return "we decode, llvm does not: " + ours.split()[0]
    if normalize(ours, address) == normalize(theirs, address):
        return None
    if same_system_register(ours, theirs):
        return "system register named by llvm only"
    return "different text: " + theirs.split()[0]


def same(ours, theirs, address=0):
    """Whether the two say the same, SVE / SME words counting as the same as anything."""
    kind = compare(ours, theirs, address)
    return kind is None or kind in EXPLAINED
