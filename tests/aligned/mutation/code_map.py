"""The code of an image as the mutation harness sees it: instructions (objdump, the test oracle,
one line each with its bytes), the functions with the extent of their code and the padding
behind it (from the symbols of a with-symbols sibling, .pdata, .eh_frame FDEs, or else the
targets of direct calls, each function ending where the next begins), and for
each instruction the relative branch or RIP-relative operand an edit that moves code must keep
pointing where it pointed.
"""

import bisect
import re
import subprocess

LINE = re.compile(r"^\s*([0-9a-f]+):\t([0-9a-f ]+?)\s*\t(.*)$")
PREFIXES = {0x66, 0x67, 0xF2, 0xF3, 0x2E, 0x3E, 0x26, 0x36, 0x64, 0x65}
RIP = re.compile(r"\[rip([+-]0x[0-9a-f]+)\]")
FILLER = re.compile(r"^(?:(?:data16|cs|ds)\s+)*(?:nop\b.*|int3|xchg\s+ax,ax|"
                    r"lea\s+(e[sd]i),\[\1(?:\+eiz\*1)?\+0x0\]|mov\s+(e[sd]i),\2)$")
TERMINATOR = re.compile(r"^(?:(?:bnd|notrack|rep[z]?)\s+)*(?:ret[fn]?|jmp|ud2|hlt|int3)\b")


class Instruction:
    __slots__ = ("rva", "bytes", "text", "branch", "rip")

    def __init__(self, rva, raw, text):
        self.rva, self.bytes, self.text = rva, raw, text
        self.branch = None  # (offset of the relative field, its size, target RVA)
        self.rip = None  # (offset of the disp32, target RVA)

    @property
    def end(self):
        return self.rva + len(self.bytes)

    @property
    def mnemonic(self):
        return self.text.split()[0] if self.text else ""

    @property
    def filler(self):
        return bool(FILLER.match(self.text))

    @property
    def terminator(self):
        return bool(TERMINATOR.match(self.text))


def opcode_at(raw, bits):
    """The offset of the opcode in an instruction's bytes: past legacy prefixes and REX."""
    at = 0
    while at < len(raw) and raw[at] in PREFIXES:
        at += 1
    if bits == 64 and at < len(raw) and 0x40 <= raw[at] <= 0x4F:
        at += 1
    return at


def relative_branch(raw, bits):
    """(offset, size) of the relative target field of a jmp, jcc, call or loop, or None."""
    at = opcode_at(raw, bits)
    if at >= len(raw) or (raw[0] == 0x66 and bits == 32):
        return None
    op = raw[at]
    if (0x70 <= op <= 0x7F or op == 0xEB or 0xE0 <= op <= 0xE3) and len(raw) == at + 2:
        return at + 1, 1
    if op in (0xE8, 0xE9) and len(raw) == at + 5:
        return at + 1, 4
    if op == 0x0F and len(raw) == at + 6 and 0x80 <= raw[at + 1] <= 0x8F:
        return at + 2, 4
    return None


def signed(value, size):
    bits = 8 * size
    return value - (1 << bits) if value >> (bits - 1) else value


def disassemble(objdump, path, image):
    """Every instruction objdump decodes in the image's code sections, by RVA."""
    listing = subprocess.run([objdump, "-d", "-M", "intel", "--insn-width=16", str(path)],
                             capture_output=True, text=True, check=True).stdout
    instructions = []
    for line in listing.splitlines():
        match = LINE.match(line)
        if not match:
            continue
        rva = int(match.group(1), 16) - image.image_base
        raw = bytes.fromhex(match.group(2))
        instruction = Instruction(rva, raw, " ".join(match.group(3).split("#")[0].split()))
        field = relative_branch(raw, image.bits)
        if field:
            at, size = field
            value = signed(int.from_bytes(raw[at:at + size], "little"), size)
            instruction.branch = (at, size, (instruction.end + value) & 0xFFFFFFFF)
        rip = RIP.search(instruction.text)
        disp = signed(int(rip.group(1), 16) & (1 << 64) - 1, 8) if rip else None
        if rip and -(1 << 31) <= disp < 1 << 31:
            field = disp.to_bytes(4, "little", signed=True)
            if raw.count(field) == 1:
                instruction.rip = (raw.index(field), instruction.end + disp)
        instructions.append(instruction)
    return instructions


class Function:
    """[start, end) holds its code, [end, limit) the padding before the next function."""

    def __init__(self, name, start, end, limit, has_handler):
        self.name, self.start, self.end, self.limit = name, start, end, limit
        self.has_handler = has_handler  # unwind handler or LSDA: code offsets in tables
        self.prologue = 0  # bytes an insertion must stay behind (.pdata's unwind prologue)
        self.instructions = []

    @property
    def padding(self):
        return self.limit - self.end


def read_symbols(nm, path, image):
    """(RVA, name) of each code symbol of a with-symbols build, 32-bit names without the
    leading underscore."""
    listed = subprocess.run([nm, str(path)], capture_output=True, text=True, check=True).stdout
    symbols = []
    for line in listed.splitlines():
        fields = line.split()
        if len(fields) != 3 or fields[1] not in ("t", "T") or fields[2].startswith("."):
            continue
        name = fields[2][1:] if image.bits == 32 and fields[2].startswith("_") else fields[2]
        symbols.append((int(fields[0], 16) - image.image_base, name))
    return symbols


class CodeMap:
    def __init__(self, image, instructions, symbols=None):
        self.image = image
        self.instructions = instructions
        self.starts = [i.rva for i in instructions]
        self.functions = sorted(self._functions(symbols), key=lambda f: f.start)
        self.function_starts = [f.start for f in self.functions]
        self._read_unwind_info()
        for function in self.functions:
            first = bisect.bisect_left(self.starts, function.start)
            last = bisect.bisect_left(self.starts, function.end)
            function.instructions = instructions[first:last]

    def at(self, rva):
        """The instruction starting at `rva`, or None."""
        index = bisect.bisect_left(self.starts, rva)
        if index < len(self.starts) and self.starts[index] == rva:
            return self.instructions[index]
        return None

    def function_of(self, rva):
        index = bisect.bisect_right(self.function_starts, rva) - 1
        if index >= 0 and rva < self.functions[index].limit:
            return self.functions[index]
        return None

    def _functions(self, symbols):
        handlers = self._handler_starts()
        padded = True
        if symbols:
            extents = self._from_symbols(symbols)
        elif self.image.runtime_functions():
            extents, padded = self._from_runtime_functions(), False
        elif self.image.eh_frame_fdes():
            extents, padded = [(None, b, b + n) for b, n, _, _, _ in self.image.eh_frame_fdes()], \
                False
        else:
            extents = self._from_symbols(self._call_targets())
        extents = sorted({(b, e, n) for n, b, e in extents if e > b})
        functions = []
        for i, (begin, end, name) in enumerate(extents):
            section = self.image.section_of(begin)
            if section is None or not section.code or self.at(begin) is None:
                continue  # objdump's linear walk does not start an instruction there
            limit = extents[i + 1][0] if i + 1 < len(extents) else section.rva + section.vsize
            limit = min(limit, section.rva + section.vsize, end if padded else limit)
            end = self._code_end(begin, min(end, limit), limit, padded)
            if end is None:
                continue
            function = Function(name or "sub_%X" % (self.image.image_base + begin), begin, end,
                                limit, begin in handlers)
            functions.append(function)
        return functions

    def _read_unwind_info(self):
        for begin, _, unwind, _ in self.image.runtime_functions():
            function = self.function_of(begin)
            if function and function.start == begin:
                flags, prologue, _ = self.image.unwind_info(unwind)
                function.prologue = prologue
                function.has_handler |= bool(flags & 7)  # handler, or chained to another

    def _from_runtime_functions(self):
        """Extents of .pdata entries; an entry whose unwind data chains to another's is a part
        of the function before it (MSVC's epilogues and split-off code) when it follows that
        within 16 bytes, otherwise left out."""
        extents = []
        for begin, end, unwind, _ in sorted(self.image.runtime_functions()):
            if self.image.unwind_info(unwind)[0] & 4:
                if extents and 0 <= begin - extents[-1][2] < 16:
                    extents[-1] = (None, extents[-1][1], end)
                continue
            extents.append((None, begin, end))
        return extents

    def _from_symbols(self, symbols):
        """Extents between one symbol (or call target) and the next; what lies behind
        __CTOR_LIST__ in .text (constructor lists, exception tables) belongs to no function."""
        starts = sorted({rva for rva, _ in symbols})
        names = {}
        for rva, name in symbols:
            names.setdefault(rva, name)
        tables = [rva for rva, name in symbols if name.endswith("CTOR_LIST__")]
        extents = []
        for i, rva in enumerate(starts):
            if tables and rva >= min(tables):
                break
            limit = starts[i + 1] if i + 1 < len(starts) else rva
            extents.append((names[rva], rva, limit))
        return extents

    def _code_end(self, begin, end, limit, padded):
        """Where the function's code ends: before the filler instructions that follow an
        instruction no flow passes (with symbols, whose extents hold the padding), or `end`
        (.pdata and FDEs end with the code) when [end, limit) is filler alone."""
        first = bisect.bisect_left(self.starts, begin)
        last = bisect.bisect_left(self.starts, limit)
        body = self.instructions[first:last]
        if not body or body[-1].end > limit:
            return None  # objdump's walk runs across the next start
        if not padded:
            rest = [i for i in body if i.rva >= end]
            if rest and rest[0].rva != end:
                return None
            return end if all(i.filler for i in rest) else None
        cut = len(body)
        while cut > 1 and body[cut - 1].filler:
            cut -= 1
        if cut < len(body) and not body[cut - 1].terminator:
            return limit  # a run of nops the flow may reach: no padding known
        return body[cut - 1].end if cut else None

    def _call_targets(self):
        """(RVA, name) of each place a direct call leads to where objdump starts an
        instruction."""
        bits = self.image.bits
        return [(i.branch[2], "sub_%X" % (self.image.image_base + i.branch[2]))
                for i in self.instructions
                if i.branch and i.bytes[opcode_at(i.bytes, bits)] == 0xE8 and self.at(i.branch[2])]

    def _handler_starts(self):
        return {begin for begin, _, _, _, lsda in self.image.eh_frame_fdes() if lsda}
