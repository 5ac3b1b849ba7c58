"""The edits of the mutation harness, one kind per entry of KINDS: each finds the places of a
target where it can be made and returns them as cases, each case one edit of a copy of the
file and what an aligned comparison of the copy against the file must report:
  "code"   exit 1, the function the edit is in reported changed and a hunk inside it (or
           removed, when the edit left nothing of it but filler);
  "table"  exit 1, a line of that table in the JSON document's "tables" (exports, imports,
           relocations, exceptions); for resources, jump tables and vtables, which have no
           lines of their own, that or a hunk over the edited bytes (or, for a jump table, its
           function reported changed);
  "noise"  exit 0: the edit changes nothing the program does.
"""

import bisect
import struct

from code_map import opcode_at

# Opcodes swapped for a sibling of the same length and form: add/sub, or/xor, test/cmp.
SIBLING_OPCODES = {0x01: 0x29, 0x29: 0x01, 0x03: 0x2B, 0x2B: 0x03, 0x09: 0x31, 0x31: 0x09,
                   0x0B: 0x33, 0x33: 0x0B, 0x85: 0x39, 0x39: 0x85}
# Group opcodes whose ModRM reg field picks the operation: add/sub, and/or, shl/shr, sar/shr.
SIBLING_GROUPS = {0x81: {0: 5, 5: 0, 4: 1, 1: 4}, 0x83: {0: 5, 5: 0, 4: 1, 1: 4},
                  0xC1: {4: 5, 5: 4, 7: 5}, 0xD1: {4: 5, 5: 4, 7: 5}}


class Case:
    def __init__(self, kind, label, expect, rva, apply, function=None, table=None,
                 possible=None, bytes_do=False, whole=False):
        self.kind, self.label, self.expect, self.rva = kind, label, expect, rva
        self.apply = apply  # bytearray -> None; the bytes of the copy, edited in place
        self.function = function  # "code" and jump tables: the function to be reported
        self.whole = whole  # "code": the edit leaves nothing of the function but filler
        self.table = table  # "table": the table's name in the JSON document's "tables"
        self.bytes_do = bytes_do  # "table": a hunk over the edited bytes locates it too
        self.possible = possible or (lambda: True)  # asked only of the cases chosen


class Target:
    """One input file: its image, code map and the indexes the edits share."""

    def __init__(self, name, image, code):
        self.name, self.image, self.code = name, image, code
        self.relocations = image.relocations()
        self.relocated = sorted(place for _, place, _ in self.relocations)
        # Where relocated pointer words and code refer to: an edit that moves code refuses to
        # move a place something outside the moved code points at.
        self.pointed = sorted(self._pointer_targets())
        self.entered = sorted((i.branch[2] if i.branch else i.rip[1], i.rva)
                              for i in code.instructions if i.branch or i.rip)
        self._entries = {}

    def _pointer_targets(self):
        word = 10 if self.image.bits == 64 else 3  # DIR64, HIGHLOW: a whole pointer
        for _, place, kind in self.relocations:
            if kind == word and self.image.offset(place) is not None:
                yield self.image.pointer(place) - self.image.image_base

    def entries(self, function):
        """The places in `function` something outside it leads to or points at (sorted), or
        None when it jumps through a register or memory (a jump table): then every place in
        it may be one."""
        facts = self._entries.get(function.start)
        if facts is None and function.start not in self._entries:
            if not any(i.mnemonic == "jmp" and not i.branch for i in function.instructions):
                inside = range(function.start, function.end)
                low = bisect.bisect_left(self.entered, (function.start, -1))
                high = bisect.bisect_left(self.entered, (function.end, -1))
                facts = sorted({aim for aim, source in self.entered[low:high]
                                if source not in inside} |
                               set(self.pointed[bisect.bisect_left(self.pointed, function.start):
                                                bisect.bisect_left(self.pointed, function.end)]))
            self._entries[function.start] = facts
        return facts

    def relocated_in(self, begin, end):
        low = bisect.bisect_left(self.relocated, begin - self.image.pointer_size + 1)
        return [p for p in self.relocated[low:bisect.bisect_left(self.relocated, end)]
                if p + self.image.pointer_size > begin]

    def label(self, function, rva):
        return "%s+0x%x" % (function.name, rva - function.start)

    def write(self, data, rva, raw):
        at = self.image.offset(rva)
        data[at:at + len(raw)] = raw

    def change_byte(self, rva, change):
        """The edit of the byte at `rva` into `change(byte)`."""

        def apply(data):
            at = self.image.offset(rva)
            data[at] = change(data[at])

        return apply


def body(function):
    """The instructions of a function an edit may touch: its code, padding left out."""
    return [i for i in function.instructions if not i.filler]


def evenly(cases, count):
    """Up to `count` possible cases spread evenly over the list (every possible one for 0):
    from each of `count` evenly spaced places, the first possible case not chosen yet."""
    if count <= 0:
        return [c for c in cases if c.possible()]
    chosen, at = [], 0
    for i in range(count):
        at = max(at, i * len(cases) // count)
        while at < len(cases) and not cases[at].possible():
            at += 1
        if at == len(cases):
            break
        chosen.append(cases[at])
        at += 1
    return chosen


def anywhere(find):
    """A kind whose cases `find(target)` lists: `count` of them spread evenly."""
    return lambda target, count: evenly(list(find(target)), count)


def in_functions(sites):
    """A code kind whose cases `sites(target, function)` lists for each function: one case in
    each of `count` functions spread evenly (of the eight nearest the middle of the
    function's list, the first possible), so that large files cost no more than small ones."""

    def choose(target, count):
        functions = target.code.functions
        if count <= 0:
            return [c for f in functions for c in sites(target, f) if c.possible()]
        chosen, at = [], 0
        for i in range(count):
            at = max(at, i * len(functions) // count)
            while at < len(functions):
                found = list(sites(target, functions[at]))
                at += 1
                middle = max(0, len(found) // 2 - 4)
                case = next((c for c in found[middle:middle + 8] if c.possible()), None)
                if case:
                    chosen.append(case)
                    break
        return chosen

    return choose


# Code edits in place.

def operand_sites(target, function):
    """The last byte of an immediate operand changed (an immediate is always an
    instruction's last bytes)."""
    for i in body(function):
        last = i.text.rsplit(",", 1)[-1] if "," in i.text else i.text.split()[-1]
        if not last.startswith("0x") or i.branch or i.mnemonic.startswith(("call", "j")):
            continue
        at = i.end - 1
        yield Case("operand", target.label(function, at), "code", at,
                   target.change_byte(at, lambda b: b ^ 0x01), function)


def displacement_sites(target, function):
    """A memory operand's 8-bit displacement (the last byte when no immediate follows)
    changed by 4: another stack slot or field."""
    for i in body(function):
        operands = i.text.split(None, 1)[-1]
        if "rip" in operands or not operands.endswith("]") and "]," not in operands:
            continue
        if operands.rsplit(",", 1)[-1].startswith("0x"):
            continue  # an immediate comes last
        memory = operands[operands.index("[") + 1:operands.index("]")]
        sign = "+" if "+0x" in memory else "-" if "-0x" in memory else None
        if sign is None:
            continue
        value = int(memory.rsplit(sign + "0x", 1)[1], 16)
        if value >= 0x80 or i.bytes[-1] != (value if sign == "+" else -value) & 0xFF:
            continue
        at = i.end - 1
        yield Case("displacement", target.label(function, at), "code", at,
                   target.change_byte(at, lambda b: (b + 4) & 0xFF), function)


def sibling(i, bits):
    """(offset, new byte) that makes `i` its sibling instruction, or None."""
    at = opcode_at(i.bytes, bits)
    raw = i.bytes
    if at >= len(raw):
        return None
    op = raw[at]
    if 0x70 <= op <= 0x7F:
        return at, op ^ 1
    if op == 0x0F and at + 1 < len(raw) and (0x80 <= raw[at + 1] <= 0x9F or
                                              0x40 <= raw[at + 1] <= 0x4F):
        return at + 1, raw[at + 1] ^ 1
    if op in SIBLING_OPCODES and at + 1 < len(raw):
        return at, SIBLING_OPCODES[op]
    if op == 0x8B and at + 1 < len(raw) and raw[at + 1] >> 6 != 3:
        return at, 0x8D  # mov r, [m] -> lea r, [m]
    if op in SIBLING_GROUPS and at + 1 < len(raw):
        modrm = raw[at + 1]
        swapped = SIBLING_GROUPS[op].get(modrm >> 3 & 7)
        if swapped is not None:
            return at + 1, modrm & 0xC7 | swapped << 3
    return None


def opcode_sites(target, function):
    for i in body(function):
        change = sibling(i, target.image.bits)
        if change is None or target.relocated_in(i.rva, i.rva + change[0] + 1):
            continue
        at, byte = i.rva + change[0], change[1]
        yield Case("opcode", target.label(function, i.rva), "code", i.rva,
                   lambda d, at=at, byte=byte: target.write(d, at, bytes([byte])), function)


def overwrite_sites(kind, fill):
    """An instruction overwritten by `fill(length)`: removed in place."""

    def sites(target, function):
        instructions = body(function)
        for i in instructions:
            raw = fill(len(i.bytes))
            if raw == i.bytes or target.relocated_in(i.rva, i.end):
                continue  # a relocation would patch the new bytes at load time
            yield Case(kind, target.label(function, i.rva), "code", i.rva,
                       lambda d, i=i, raw=raw: target.write(d, i.rva, raw), function,
                       whole=len(instructions) == 1)

    return sites


# Code edits that move the rest of a function.

class Shift:
    """The code of `function` from `at` on moved by `len(inserted) - removed` bytes into or out
    of its padding, with everything that points into the moved code or out of it kept
    pointing where it did: relative branches, RIP-relative operands, relocations, the .pdata
    end and the FDE's length. None of it is possible when something outside the function
    points into the moved code, the function has exception tables (their offsets would move)
    or a jump table, or a branch no longer reaches."""

    def __init__(self, target, function, at, removed, inserted, filler):
        self.target, self.function, self.at = target, function, at
        self.removed, self.inserted, self.filler = removed, inserted, filler
        self.delta = len(inserted) - removed
        self.moved = (at + removed, function.end)

    def new(self, rva):
        return rva + self.delta if self.moved[0] <= rva < self.moved[1] else rva

    def possible(self):
        f, t = self.function, self.target
        if f.has_handler or self.delta > f.padding or self.at < f.start + max(f.prologue, 1):
            return False
        entries = t.entries(f)
        if entries is None or (entries and entries[-1] >= self.at):
            return False  # the edit moves a place something outside leads to
        if t.relocated_in(self.at, self.at + self.removed):
            return False
        try:
            self.writes()
        except ValueError:
            return False
        return True

    def apply(self, data):
        for at, raw in self.writes():
            data[at:at + len(raw)] = raw

    def writes(self):
        """(file offset, bytes) of each write the edit makes; ValueError where a branch or a
        relocation can no longer follow."""
        f, image = self.function, self.target.image
        start = image.offset(f.start)
        old = image.data[start:start + f.end - f.start]
        code = bytearray(old[:self.at - f.start] + self.inserted + old[self.moved[0] - f.start:])
        for i in f.instructions:
            if self.at <= i.rva < self.moved[0]:
                continue  # removed
            rva = self.new(i.rva)
            for field, size, aim in ([i.branch] if i.branch else []) + (
                    [(i.rip[0], 4, i.rip[1])] if i.rip else []):
                value = self.new(aim) - (rva + len(i.bytes))
                if not -(1 << 8 * size - 1) <= value < 1 << 8 * size - 1:
                    raise ValueError("branch out of reach")
                place = rva - f.start + field
                code[place:place + size] = value.to_bytes(size, "little", signed=True)
        code += self.filler * -self.delta
        writes = [(start, bytes(code))]
        for entry, place, kind in self.target.relocations:
            if self.moved[0] <= place < self.moved[1]:
                moved = place + self.delta
                if moved >> 12 != place >> 12:
                    raise ValueError("relocation moved to another page")
                writes.append((entry, struct.pack("<H", kind << 12 | moved & 0xFFF)))
        for begin, end, _, entry in image.runtime_functions():
            if begin == f.start and end == f.end:
                writes.append((entry + 4, struct.pack("<I", end + self.delta)))
        for begin, size, field, field_size, _ in image.eh_frame_fdes():
            if begin == f.start:
                writes.append((field, (size + self.delta).to_bytes(field_size, "little")))
        return writes


def shift_sites(kind, remove, inserted):
    """`inserted` put before an instruction, or in place of it (`remove`), the rest of the
    function moved."""

    def sites(target, function):
        filler = b"\xCC" if target.image.bits == 32 else b"\x90"
        instructions = body(function)
        for i in instructions[1:-1] if remove else instructions[1:]:
            shift = Shift(target, function, i.rva, len(i.bytes) if remove else 0, inserted,
                          filler)
            yield Case(kind, target.label(function, i.rva), "code", i.rva, shift.apply,
                       function, possible=shift.possible)

    return sites


# Tables.

def next_letter(byte):
    return byte + 1 if byte not in (ord("z"), ord("Z"), ord("9")) else byte - 1


def name_cases(kind, table, names):
    def cases(target):
        for label, rva, text in names(target.image):
            at = rva + len(text) - 1
            yield Case(kind, label, "table", at, target.change_byte(at, next_letter), table=table)

    return cases


def export_names(image):
    return [(name, rva, name) for name, rva in image.exports()]


def import_names(image):
    return [("%s!%s" % (dll, name), rva, name) for dll, name, rva in image.imports()]


def resource_string_cases(target):
    for rva, _ in target.image.resource_strings():
        section = target.image.section_of(rva)
        label = "%s+0x%x" % (section.name, rva - section.rva)
        yield Case("resource_string", label, "table", rva, target.change_byte(rva, next_letter),
                   table="resources", bytes_do=True)


def handler_cases(target):
    """An unwind handler pointed at another function."""
    starts = [f.start for f in target.code.functions]
    for begin, _, unwind, _ in target.image.runtime_functions():
        _, _, field = target.image.unwind_info(unwind)
        if field is None:
            continue
        handler = target.image.u32(field)
        other = next((s for s in starts if s > handler), starts[0])
        function = target.code.function_of(begin)
        label = target.label(function, begin) if function else "%X" % begin
        yield Case("handler_rva", label, "table", field,
                   lambda d, field=field, other=other: target.write(d, field,
                                                                    struct.pack("<I", other)),
                   table="exceptions")


def relocation_cases(target):
    """A base relocation turned into padding (type 0): the place is no longer relocated."""
    for entry, place, _ in target.relocations:
        section = target.image.section_of(place)
        yield Case("reloc_drop", "%s+0x%x" % (section.name, place - section.rva), "table", place,
                   lambda d, entry=entry: d.__setitem__(slice(entry, entry + 2), b"\0\0"),
                   table="relocations")


def jump_tables(target):
    """(function, RVA of the table, entry size, entries as targets, whether entries are
    relative to the table) of the switch tables objdump's text shows: 32-bit
    `jmp [reg*4+table]` (absolute addresses), gcc's 64-bit `lea reg, [rip+table]` then
    `movsxd ..., [reg+...*4]` (offsets from the table)."""
    image = target.image
    for function in target.code.functions:
        instructions = function.instructions
        for n, i in enumerate(instructions):
            table, relative = None, False
            if i.mnemonic == "jmp" and "*4+0x" in i.text and image.bits == 32:
                table = int(i.text.rsplit("*4+0x", 1)[1].rstrip("]"), 16) - image.image_base
            elif i.rip and i.mnemonic == "lea" and any(
                    j.mnemonic == "movsxd" and "*4]" in j.text for j in instructions[n + 1:n + 4]):
                table, relative = i.rip[1], True
            if table is None or image.offset(table) is None:
                continue
            entries = []
            while image.offset(table + 4 * len(entries)) is not None:
                value = image.u32(table + 4 * len(entries))
                aim = (table + struct.unpack("<i", struct.pack("<I", value))[0]) & 0xFFFFFFFF \
                    if relative else value - image.image_base
                if not function.start <= aim < function.end:
                    break
                entries.append(aim)
            if len(set(entries)) >= 2:
                yield function, table, entries, relative


def jump_table_cases(target):
    for function, table, entries, relative in jump_tables(target):
        for n, aim in enumerate(entries):
            other = next(e for e in entries[n + 1:] + entries[:n] if e != aim)
            at = table + 4 * n
            value = other - table if relative else other + target.image.image_base
            yield Case("jump_table", "%s case %d" % (function.name, n), "table", at,
                       lambda d, at=at, value=value: target.write(
                           d, at, struct.pack("<I", value & 0xFFFFFFFF)),
                       function=function, bytes_do=True)


def pointer_tables(target):
    """Runs of two or more relocated pointer words in read-only data that each point at a
    function's start: vtables and tables of callbacks."""
    image, size = target.image, target.image.pointer_size
    starts = set(f.start for f in target.code.functions)
    run = []
    for place in target.relocated + [None]:
        section = image.section_of(place) if place is not None else None
        good = section is not None and not section.code and not section.writable and \
            image.offset(place) is not None and \
            image.pointer(place) - image.image_base in starts
        if good and run and place == run[-1] + size:
            run.append(place)
            continue
        if len(run) >= 2:
            yield run
        run = [place] if good else []


def vtable_slot_cases(target):
    image = target.image
    for run in pointer_tables(target):
        aims = [image.pointer(p) for p in run]
        for n, place in enumerate(run):
            others = [a for a in aims if a != aims[n]]
            if not others:
                continue
            section = image.section_of(place)
            raw = others[0].to_bytes(image.pointer_size, "little")
            yield Case("vtable_slot", "%s+0x%x" % (section.name, place - section.rva), "table",
                       place, lambda d, place=place, raw=raw: target.write(d, place, raw),
                       bytes_do=True)


# Noise: edits that change nothing the program does.

def header_cases(kind, offset, change):
    def cases(target):
        at = offset(target.image)
        if at is not None:
            yield Case(kind, kind, "noise", None,
                       lambda d, at=at: d.__setitem__(slice(at, at + 4), struct.pack(
                           "<I", change(struct.unpack_from("<I", d, at)[0]))))

    return cases


def guid_cases(target):
    at = target.image.codeview_guid()
    if at is not None:
        yield Case("debug_guid", "debug_guid", "noise", None,
                   lambda d: d.__setitem__(slice(at, at + 16), bytes(b ^ 0x5A for b in
                                                                     d[at:at + 16])))


def padding_cases(target):
    """The padding behind a function's code rewritten with another filler."""
    for function in target.code.functions:
        if function.padding < 2:
            continue
        old = target.image.bytes_at(function.end, function.padding)
        fill = bytes([0x90 if all(b == 0xCC for b in old) else 0xCC]) * function.padding
        yield Case("padding", target.label(function, function.end), "noise", function.end,
                   lambda d, f=function, fill=fill: target.write(d, f.end, fill))


# Each kind: (target, count) -> up to `count` of its cases (every one for 0).
KINDS = {
    "operand": in_functions(operand_sites),
    "displacement": in_functions(displacement_sites),
    "opcode": in_functions(opcode_sites),
    "nop_in_place": in_functions(overwrite_sites("nop_in_place", lambda n: b"\x90" * n)),
    "int3_in_place": in_functions(overwrite_sites("int3_in_place",
                                                  lambda n: b"\xCC" + b"\x90" * (n - 1))),
    "insert_int3": in_functions(shift_sites("insert_int3", False, b"\xCC")),
    "insert_nop": in_functions(shift_sites("insert_nop", False, b"\x90")),
    "remove": in_functions(shift_sites("remove", True, b"")),
    "export_rename": anywhere(name_cases("export_rename", "exports", export_names)),
    "import_rename": anywhere(name_cases("import_rename", "imports", import_names)),
    "handler_rva": anywhere(handler_cases),
    "reloc_drop": anywhere(relocation_cases),
    "resource_string": anywhere(resource_string_cases),
    "jump_table": anywhere(jump_table_cases),
    "vtable_slot": anywhere(vtable_slot_cases),
    "timestamp": anywhere(header_cases("timestamp", lambda im: im.time_stamp_offset,
                                       lambda v: v ^ 0x01020304)),
    "checksum": anywhere(header_cases("checksum", lambda im: im.checksum_offset,
                                      lambda v: v ^ 0x1111)),
    "debug_guid": anywhere(guid_cases),
    "padding": anywhere(padding_cases),
}
