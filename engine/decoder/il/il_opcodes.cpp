#include "engine/decoder/il/il_opcodes.h"

#include <array>

namespace ferlo::decoder::il {

namespace {

// Partition III, by opcode; the gaps are opcodes CIL does not have.
// clang-format off
const std::array<OpcodeInfo, 256> kOneByte{{
    {"nop", Operand::None},  // 00
    {"break", Operand::None},  // 01
    {"ldarg.0", Operand::None},  // 02
    {"ldarg.1", Operand::None},  // 03
    {"ldarg.2", Operand::None},  // 04
    {"ldarg.3", Operand::None},  // 05
    {"ldloc.0", Operand::None},  // 06
    {"ldloc.1", Operand::None},  // 07
    {"ldloc.2", Operand::None},  // 08
    {"ldloc.3", Operand::None},  // 09
    {"stloc.0", Operand::None},  // 0A
    {"stloc.1", Operand::None},  // 0B
    {"stloc.2", Operand::None},  // 0C
    {"stloc.3", Operand::None},  // 0D
    {"ldarg.s", Operand::UInt8},  // 0E
    {"ldarga.s", Operand::UInt8},  // 0F
    {"starg.s", Operand::UInt8},  // 10
    {"ldloc.s", Operand::UInt8},  // 11
    {"ldloca.s", Operand::UInt8},  // 12
    {"stloc.s", Operand::UInt8},  // 13
    {"ldnull", Operand::None},  // 14
    {"ldc.i4.m1", Operand::None},  // 15
    {"ldc.i4.0", Operand::None},  // 16
    {"ldc.i4.1", Operand::None},  // 17
    {"ldc.i4.2", Operand::None},  // 18
    {"ldc.i4.3", Operand::None},  // 19
    {"ldc.i4.4", Operand::None},  // 1A
    {"ldc.i4.5", Operand::None},  // 1B
    {"ldc.i4.6", Operand::None},  // 1C
    {"ldc.i4.7", Operand::None},  // 1D
    {"ldc.i4.8", Operand::None},  // 1E
    {"ldc.i4.s", Operand::Int8},  // 1F
    {"ldc.i4", Operand::Int32},  // 20
    {"ldc.i8", Operand::Int64},  // 21
    {"ldc.r4", Operand::Float32},  // 22
    {"ldc.r8", Operand::Float64},  // 23
    {},  // 24
    {"dup", Operand::None},  // 25
    {"pop", Operand::None},  // 26
    {"jmp", Operand::Token},  // 27
    {"call", Operand::Token},  // 28
    {"calli", Operand::Token},  // 29
    {"ret", Operand::None},  // 2A
    {"br.s", Operand::Branch8},  // 2B
    {"brfalse.s", Operand::Branch8},  // 2C
    {"brtrue.s", Operand::Branch8},  // 2D
    {"beq.s", Operand::Branch8},  // 2E
    {"bge.s", Operand::Branch8},  // 2F
    {"bgt.s", Operand::Branch8},  // 30
    {"ble.s", Operand::Branch8},  // 31
    {"blt.s", Operand::Branch8},  // 32
    {"bne.un.s", Operand::Branch8},  // 33
    {"bge.un.s", Operand::Branch8},  // 34
    {"bgt.un.s", Operand::Branch8},  // 35
    {"ble.un.s", Operand::Branch8},  // 36
    {"blt.un.s", Operand::Branch8},  // 37
    {"br", Operand::Branch32},  // 38
    {"brfalse", Operand::Branch32},  // 39
    {"brtrue", Operand::Branch32},  // 3A
    {"beq", Operand::Branch32},  // 3B
    {"bge", Operand::Branch32},  // 3C
    {"bgt", Operand::Branch32},  // 3D
    {"ble", Operand::Branch32},  // 3E
    {"blt", Operand::Branch32},  // 3F
    {"bne.un", Operand::Branch32},  // 40
    {"bge.un", Operand::Branch32},  // 41
    {"bgt.un", Operand::Branch32},  // 42
    {"ble.un", Operand::Branch32},  // 43
    {"blt.un", Operand::Branch32},  // 44
    {"switch", Operand::Switch},  // 45
    {"ldind.i1", Operand::None},  // 46
    {"ldind.u1", Operand::None},  // 47
    {"ldind.i2", Operand::None},  // 48
    {"ldind.u2", Operand::None},  // 49
    {"ldind.i4", Operand::None},  // 4A
    {"ldind.u4", Operand::None},  // 4B
    {"ldind.i8", Operand::None},  // 4C
    {"ldind.i", Operand::None},  // 4D
    {"ldind.r4", Operand::None},  // 4E
    {"ldind.r8", Operand::None},  // 4F
    {"ldind.ref", Operand::None},  // 50
    {"stind.ref", Operand::None},  // 51
    {"stind.i1", Operand::None},  // 52
    {"stind.i2", Operand::None},  // 53
    {"stind.i4", Operand::None},  // 54
    {"stind.i8", Operand::None},  // 55
    {"stind.r4", Operand::None},  // 56
    {"stind.r8", Operand::None},  // 57
    {"add", Operand::None},  // 58
    {"sub", Operand::None},  // 59
    {"mul", Operand::None},  // 5A
    {"div", Operand::None},  // 5B
    {"div.un", Operand::None},  // 5C
    {"rem", Operand::None},  // 5D
    {"rem.un", Operand::None},  // 5E
    {"and", Operand::None},  // 5F
    {"or", Operand::None},  // 60
    {"xor", Operand::None},  // 61
    {"shl", Operand::None},  // 62
    {"shr", Operand::None},  // 63
    {"shr.un", Operand::None},  // 64
    {"neg", Operand::None},  // 65
    {"not", Operand::None},  // 66
    {"conv.i1", Operand::None},  // 67
    {"conv.i2", Operand::None},  // 68
    {"conv.i4", Operand::None},  // 69
    {"conv.i8", Operand::None},  // 6A
    {"conv.r4", Operand::None},  // 6B
    {"conv.r8", Operand::None},  // 6C
    {"conv.u4", Operand::None},  // 6D
    {"conv.u8", Operand::None},  // 6E
    {"callvirt", Operand::Token},  // 6F
    {"cpobj", Operand::Token},  // 70
    {"ldobj", Operand::Token},  // 71
    {"ldstr", Operand::String},  // 72
    {"newobj", Operand::Token},  // 73
    {"castclass", Operand::Token},  // 74
    {"isinst", Operand::Token},  // 75
    {"conv.r.un", Operand::None},  // 76
    {},  // 77
    {},  // 78
    {"unbox", Operand::Token},  // 79
    {"throw", Operand::None},  // 7A
    {"ldfld", Operand::Token},  // 7B
    {"ldflda", Operand::Token},  // 7C
    {"stfld", Operand::Token},  // 7D
    {"ldsfld", Operand::Token},  // 7E
    {"ldsflda", Operand::Token},  // 7F
    {"stsfld", Operand::Token},  // 80
    {"stobj", Operand::Token},  // 81
    {"conv.ovf.i1.un", Operand::None},  // 82
    {"conv.ovf.i2.un", Operand::None},  // 83
    {"conv.ovf.i4.un", Operand::None},  // 84
    {"conv.ovf.i8.un", Operand::None},  // 85
    {"conv.ovf.u1.un", Operand::None},  // 86
    {"conv.ovf.u2.un", Operand::None},  // 87
    {"conv.ovf.u4.un", Operand::None},  // 88
    {"conv.ovf.u8.un", Operand::None},  // 89
    {"conv.ovf.i.un", Operand::None},  // 8A
    {"conv.ovf.u.un", Operand::None},  // 8B
    {"box", Operand::Token},  // 8C
    {"newarr", Operand::Token},  // 8D
    {"ldlen", Operand::None},  // 8E
    {"ldelema", Operand::Token},  // 8F
    {"ldelem.i1", Operand::None},  // 90
    {"ldelem.u1", Operand::None},  // 91
    {"ldelem.i2", Operand::None},  // 92
    {"ldelem.u2", Operand::None},  // 93
    {"ldelem.i4", Operand::None},  // 94
    {"ldelem.u4", Operand::None},  // 95
    {"ldelem.i8", Operand::None},  // 96
    {"ldelem.i", Operand::None},  // 97
    {"ldelem.r4", Operand::None},  // 98
    {"ldelem.r8", Operand::None},  // 99
    {"ldelem.ref", Operand::None},  // 9A
    {"stelem.i", Operand::None},  // 9B
    {"stelem.i1", Operand::None},  // 9C
    {"stelem.i2", Operand::None},  // 9D
    {"stelem.i4", Operand::None},  // 9E
    {"stelem.i8", Operand::None},  // 9F
    {"stelem.r4", Operand::None},  // A0
    {"stelem.r8", Operand::None},  // A1
    {"stelem.ref", Operand::None},  // A2
    {"ldelem", Operand::Token},  // A3
    {"stelem", Operand::Token},  // A4
    {"unbox.any", Operand::Token},  // A5
    {},  // A6
    {},  // A7
    {},  // A8
    {},  // A9
    {},  // AA
    {},  // AB
    {},  // AC
    {},  // AD
    {},  // AE
    {},  // AF
    {},  // B0
    {},  // B1
    {},  // B2
    {"conv.ovf.i1", Operand::None},  // B3
    {"conv.ovf.u1", Operand::None},  // B4
    {"conv.ovf.i2", Operand::None},  // B5
    {"conv.ovf.u2", Operand::None},  // B6
    {"conv.ovf.i4", Operand::None},  // B7
    {"conv.ovf.u4", Operand::None},  // B8
    {"conv.ovf.i8", Operand::None},  // B9
    {"conv.ovf.u8", Operand::None},  // BA
    {},  // BB
    {},  // BC
    {},  // BD
    {},  // BE
    {},  // BF
    {},  // C0
    {},  // C1
    {"refanyval", Operand::Token},  // C2
    {"ckfinite", Operand::None},  // C3
    {},  // C4
    {},  // C5
    {"mkrefany", Operand::Token},  // C6
    {},  // C7
    {},  // C8
    {},  // C9
    {},  // CA
    {},  // CB
    {},  // CC
    {},  // CD
    {},  // CE
    {},  // CF
    {"ldtoken", Operand::Token},  // D0
    {"conv.u2", Operand::None},  // D1
    {"conv.u1", Operand::None},  // D2
    {"conv.i", Operand::None},  // D3
    {"conv.ovf.i", Operand::None},  // D4
    {"conv.ovf.u", Operand::None},  // D5
    {"add.ovf", Operand::None},  // D6
    {"add.ovf.un", Operand::None},  // D7
    {"mul.ovf", Operand::None},  // D8
    {"mul.ovf.un", Operand::None},  // D9
    {"sub.ovf", Operand::None},  // DA
    {"sub.ovf.un", Operand::None},  // DB
    {"endfinally", Operand::None},  // DC
    {"leave", Operand::Branch32},  // DD
    {"leave.s", Operand::Branch8},  // DE
    {"stind.i", Operand::None},  // DF
    {"conv.u", Operand::None},  // E0
    {},  // E1
    {},  // E2
    {},  // E3
    {},  // E4
    {},  // E5
    {},  // E6
    {},  // E7
    {},  // E8
    {},  // E9
    {},  // EA
    {},  // EB
    {},  // EC
    {},  // ED
    {},  // EE
    {},  // EF
    {},  // F0
    {},  // F1
    {},  // F2
    {},  // F3
    {},  // F4
    {},  // F5
    {},  // F6
    {},  // F7
    {},  // F8
    {},  // F9
    {},  // FA
    {},  // FB
    {},  // FC
    {},  // FD
    {},  // FE
    {},  // FF
}};

const std::array<OpcodeInfo, 0x1F> kPrefixed{{
    {"arglist", Operand::None},  // FE 00
    {"ceq", Operand::None},  // FE 01
    {"cgt", Operand::None},  // FE 02
    {"cgt.un", Operand::None},  // FE 03
    {"clt", Operand::None},  // FE 04
    {"clt.un", Operand::None},  // FE 05
    {"ldftn", Operand::Token},  // FE 06
    {"ldvirtftn", Operand::Token},  // FE 07
    {},  // FE 08
    {"ldarg", Operand::UInt16},  // FE 09
    {"ldarga", Operand::UInt16},  // FE 0A
    {"starg", Operand::UInt16},  // FE 0B
    {"ldloc", Operand::UInt16},  // FE 0C
    {"ldloca", Operand::UInt16},  // FE 0D
    {"stloc", Operand::UInt16},  // FE 0E
    {"localloc", Operand::None},  // FE 0F
    {},  // FE 10
    {"endfilter", Operand::None},  // FE 11
    {"unaligned.", Operand::UInt8},  // FE 12
    {"volatile.", Operand::None},  // FE 13
    {"tail.", Operand::None},  // FE 14
    {"initobj", Operand::Token},  // FE 15
    {"constrained.", Operand::Token},  // FE 16
    {"cpblk", Operand::None},  // FE 17
    {"initblk", Operand::None},  // FE 18
    {"no.", Operand::UInt8},  // FE 19
    {"rethrow", Operand::None},  // FE 1A
    {},  // FE 1B
    {"sizeof", Operand::Token},  // FE 1C
    {"refanytype", Operand::None},  // FE 1D
    {"readonly.", Operand::None},  // FE 1E
}};
// clang-format on

const OpcodeInfo kNone{};

}  // namespace

const OpcodeInfo& OneByteOpcode(std::uint8_t byte) {
    return kOneByte[byte];
}

const OpcodeInfo& PrefixedOpcode(std::uint8_t byte) {
    return byte < kPrefixed.size() ? kPrefixed[byte] : kNone;
}

}  // namespace ferlo::decoder::il
