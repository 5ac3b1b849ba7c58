"""A PE32 / PE32+ image read for the mutation harness: headers, sections and the tables an edit
aims at (exports, imports, resources' strings, .pdata and unwind handlers, base relocations,
the CodeView record, .eh_frame FDEs). Healthy files only: the harness edits builds it knows.
"""

import functools
import struct

IMAGE_SCN_MEM_EXECUTE = 0x20000000
IMAGE_SCN_MEM_WRITE = 0x80000000


class Section:
    def __init__(self, name, rva, vsize, raw, rawsize, characteristics):
        self.name, self.rva, self.vsize = name, rva, vsize
        self.raw, self.rawsize, self.characteristics = raw, rawsize, characteristics

    @property
    def code(self):
        return bool(self.characteristics & IMAGE_SCN_MEM_EXECUTE)

    @property
    def writable(self):
        return bool(self.characteristics & IMAGE_SCN_MEM_WRITE)

    def holds(self, rva):
        return self.rva <= rva < self.rva + max(self.vsize, self.rawsize)


class Image:
    def __init__(self, data, section_names=None):
        self.data = bytes(data)
        nt = self.u32_at(0x3C)
        self.file_header = nt + 4
        count = self.u16_at(nt + 6)
        optional = nt + 24
        self.optional_header = optional
        self.bits = 64 if self.u16_at(optional) == 0x20B else 32
        self.pointer_size = self.bits // 8
        if self.bits == 64:
            self.image_base = struct.unpack_from("<Q", self.data, optional + 24)[0]
            directories = optional + 112
        else:
            self.image_base = self.u32_at(optional + 28)
            directories = optional + 96
        self.directory_count = self.u32_at(directories - 4)
        self.directories_at = directories
        table = optional + self.u16_at(nt + 20)
        self.sections = []
        for i in range(count):
            at = table + 40 * i
            name = self._long_name(self.data[at:at + 8].rstrip(b"\0").decode("latin-1"))
            if section_names and i < len(section_names):
                name = section_names[i]  # a stripped file's "/4" is its sibling's .eh_frame
            vsize, rva, rawsize, raw = struct.unpack_from("<IIII", self.data, at + 8)
            self.sections.append(Section(name, rva, vsize, raw, rawsize,
                                         self.u32_at(at + 36)))

    def _long_name(self, name):
        """A section name as the linker meant it: "/4" looked up in the COFF string table,
        ".eh_fram" (cut to 8 bytes) whole."""
        if name == ".eh_fram":
            return ".eh_frame"
        symbols, count = self.u32_at(self.file_header + 8), self.u32_at(self.file_header + 12)
        if not name.startswith("/") or not name[1:].isdigit() or not symbols:
            return name
        strings = symbols + 18 * count + int(name[1:])
        if strings >= len(self.data):
            return name
        return self.data[strings:self.data.index(b"\0", strings)].decode("latin-1")

    # Fields by file offset and by RVA.
    def u16_at(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def u32_at(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def section_of(self, rva):
        return next((s for s in self.sections if s.holds(rva)), None)

    def section_named(self, name):
        return next((s for s in self.sections if s.name == name), None)

    def offset(self, rva):
        """The file offset of `rva`, or None where no raw data lies."""
        section = self.section_of(rva)
        if section is None or rva - section.rva >= section.rawsize:
            return None
        return section.raw + rva - section.rva

    def bytes_at(self, rva, size):
        at = self.offset(rva)
        return self.data[at:at + size]

    def u8(self, rva):
        return self.data[self.offset(rva)]

    def u16(self, rva):
        return self.u16_at(self.offset(rva))

    def u32(self, rva):
        return self.u32_at(self.offset(rva))

    def pointer(self, rva):
        at = self.offset(rva)
        return struct.unpack_from("<Q" if self.bits == 64 else "<I", self.data, at)[0]

    def c_string(self, rva):
        at = self.offset(rva)
        return self.data[at:self.data.index(b"\0", at)].decode("latin-1")

    def directory(self, index):
        if index >= self.directory_count:
            return 0, 0
        return struct.unpack_from("<II", self.data, self.directories_at + 8 * index)

    @property
    def time_stamp_offset(self):
        return self.file_header + 4

    @property
    def checksum_offset(self):
        return self.optional_header + 64

    # Tables.
    @functools.cache
    def exports(self):
        """(name, RVA of the name) of each named export."""
        rva, size = self.directory(0)
        if not size:
            return []
        count, names = self.u32(rva + 24), self.u32(rva + 32)
        return [(self.c_string(self.u32(names + 4 * i)), self.u32(names + 4 * i))
                for i in range(count)]

    @functools.cache
    def imports(self):
        """(dll, function name, RVA of the name) of each import by name."""
        rva, size = self.directory(1)
        found = []
        while size and self.u32(rva + 12):
            dll = self.c_string(self.u32(rva + 12))
            thunk = self.u32(rva) or self.u32(rva + 16)
            while True:
                value = self.pointer(thunk)
                if value == 0:
                    break
                if not value >> (self.bits - 1):
                    found.append((dll, self.c_string(value + 2), value + 2))
                thunk += self.pointer_size
            rva += 20
        return found

    @functools.cache
    def relocations(self):
        """(file offset of the entry, RVA it relocates, type) of each base relocation."""
        rva, size = self.directory(5)
        found, end = [], rva + size
        while rva + 8 <= end:
            page, block = self.u32(rva), self.u32(rva + 4)
            if block < 8:
                break
            for at in range(rva + 8, rva + block, 2):
                entry = self.u16(at)
                if entry >> 12:
                    found.append((self.offset(at), page + (entry & 0xFFF), entry >> 12))
            rva += block
        return found

    @functools.cache
    def runtime_functions(self):
        """(begin, end, unwind info RVA, file offset of the entry) of each .pdata entry."""
        rva, size = self.directory(3)
        if self.bits != 64:
            return []
        return [(self.u32(at), self.u32(at + 4), self.u32(at + 8), self.offset(at))
                for at in range(rva, rva + size - 11, 12)]

    def unwind_info(self, rva):
        """(flags, prologue size, RVA of the handler field or None) of an UNWIND_INFO."""
        flags, prologue, codes = self.u8(rva) >> 3, self.u8(rva + 1), self.u8(rva + 2)
        handler = rva + 4 + 2 * ((codes + 1) & ~1)
        return flags, prologue, handler if flags & 3 else None

    def codeview_guid(self):
        """The file offset of the RSDS record's GUID, or None."""
        rva, size = self.directory(6)
        for at in range(rva, rva + size, 28):
            kind, data_size, pointer = self.u32(at + 12), self.u32(at + 16), self.u32(at + 24)
            if kind == 2 and data_size >= 24 and self.data[pointer:pointer + 4] == b"RSDS":
                return pointer + 4
        return None

    @functools.cache
    def resource_strings(self):
        """(RVA of its first character, text) of each non-empty string of the string tables."""
        rva, size = self.directory(2)
        if not size:
            return []
        found = []
        for leaf in self._resource_leaves(rva, rva, [], 0):
            path, data_rva, data_size = leaf
            if path[0] != 6:  # RT_STRING: blocks of 16 counted UTF-16 strings
                continue
            at, end = data_rva, data_rva + data_size
            for _ in range(16):
                if at + 2 > end:
                    break
                length = self.u16(at)
                if length:
                    text = self.bytes_at(at + 2, 2 * length).decode("utf-16-le", "replace")
                    found.append((at + 2, text))
                at += 2 + 2 * length
        return found

    def _resource_leaves(self, root, directory, path, depth):
        if depth > 3:
            return
        entries = self.u16(directory + 12) + self.u16(directory + 14)
        for i in range(entries):
            at = directory + 16 + 8 * i
            name, target = self.u32(at), self.u32(at + 4)
            if target & 0x80000000:
                yield from self._resource_leaves(root, root + (target & 0x7FFFFFFF),
                                                 path + [name], depth + 1)
            else:
                yield path + [name], self.u32(root + target), self.u32(root + target + 4)

    @functools.cache
    def eh_frame_fdes(self):
        """(function begin RVA, its length, file offset and size of the length field, whether
        it has an LSDA) of each FDE of .eh_frame."""
        section = self.section_named(".eh_frame")
        if section is None:
            return []
        reader = _EhFrame(self, section)
        return reader.fdes()


class _EhFrame:
    def __init__(self, image, section):
        self.image, self.section = image, section
        self.data = image.data[section.raw:section.raw + min(section.vsize, section.rawsize)]

    def uleb(self, at):
        value = shift = 0
        while True:
            byte = self.data[at]
            at += 1
            value |= (byte & 0x7F) << shift
            shift += 7
            if not byte & 0x80:
                return value, at

    def pointer(self, at, encoding, address=True):
        """(value, next offset, size) of a field of `encoding`: an address as an RVA."""
        form = encoding & 0x0F
        size = {0: self.image.pointer_size, 2: 2, 3: 4, 4: 8, 0xA: 2, 0xB: 4, 0xC: 8}[form]
        fmt = {2: "<H", 3: "<I", 4: "<Q", 0xA: "<h", 0xB: "<i", 0xC: "<q"}.get(
            form, "<Q" if size == 8 else "<I")
        value = struct.unpack_from(fmt, self.data, at)[0]
        if not address:
            return value, at + size, size
        if encoding & 0x70 == 0x10:  # relative to the field
            value += self.section.rva + at
        elif encoding & 0x70 == 0:  # absolute
            value -= self.image.image_base
        return value & 0xFFFFFFFF, at + size, size

    def fdes(self):
        cies, found, at = {}, [], 0
        while at + 4 <= len(self.data):
            length = struct.unpack_from("<I", self.data, at)[0]
            if length == 0:
                break
            body, end = at + 4, at + 4 + length
            cie_id = struct.unpack_from("<I", self.data, body)[0]
            if cie_id == 0:
                cies[at] = self.cie(body + 4)
            else:
                encoding, lsda_encoding, augmented = cies.get(body - cie_id, (0, None, False))
                begin, next_at, _ = self.pointer(body + 4, encoding)
                size, after, range_size = self.pointer(next_at, encoding & 0x0F, address=False)
                has_lsda = False
                if augmented and lsda_encoding is not None:
                    data_length, data_at = self.uleb(after)
                    if data_length:
                        lsda, _, _ = self.pointer(data_at, lsda_encoding)
                        has_lsda = lsda != 0
                found.append((begin, size, self.section.raw + next_at, range_size, has_lsda))
            at = end
        return found

    def cie(self, at):
        """(FDE pointer encoding, LSDA encoding or None, whether augmentation data follow)."""
        version = self.data[at]
        end = self.data.index(b"\0", at + 1)
        augmentation = self.data[at + 1:end].decode("latin-1")
        at = end + 1
        _, at = self.uleb(at)  # code alignment
        _, at = self.uleb(at)  # data alignment (its sign does not matter here)
        at = at + 1 if version == 1 else self.uleb(at)[1]
        encoding, lsda = 0, None
        if augmentation.startswith("z"):
            _, at = self.uleb(at)
            for letter in augmentation[1:]:
                if letter == "R":
                    encoding = self.data[at]
                    at += 1
                elif letter == "L":
                    lsda = self.data[at]
                    at += 1
                elif letter == "P":
                    personality = self.data[at]
                    _, at, _ = self.pointer(at + 1, personality & 0x7F)
        return encoding, lsda, augmentation.startswith("z")
