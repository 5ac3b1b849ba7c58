#pragma once
// The readers ReadImageModel runs, in its order; each fills its part of the model and adds
// a warning wherever it cuts a table. One reader per file.

#include <cstdint>
#include <string_view>

#include "engine/image/image_reader.h"

namespace ferlo::image::detail {

// header_fields.cpp: the COFF file header, the optional header and the data directories of
// the NT headers at `ntOffset`.
void ReadHeaders(ImageReader& reader, std::uint64_t ntOffset);
// section_map.cpp: the usable section headers and the RVA ranges RvaToOffset searches.
void ReadSections(const LoadedFile& file, ImageReader& reader);
// export_reader.cpp
void ReadExports(ImageReader& reader);
// import_reader.cpp, delay_import_reader.cpp
void ReadImports(ImageReader& reader);
void ReadDelayImports(ImageReader& reader);
// relocation_reader.cpp
void ReadRelocations(ImageReader& reader);
// hybrid_reader.cpp: an ARM64EC / ARM64X image's hybrid metadata (model.hybrid), its code
// map made sound; after the sections, before the exception directory.
void ReadHybridMetadata(ImageReader& reader);
// exception_reader.cpp: x64 RUNTIME_FUNCTION entries, chained unwind info followed back to
// the primary function; ARM64 ones (an ARM64EC image's from its hybrid metadata too);
// appends to model.functions.
void ReadExceptionDirectory(ImageReader& reader);
// arm64_pdata_reader.cpp: the ARM64 .pdata entries of [rva, rva + size) as function starts
// with their lengths; `table` names the table in warnings.
void ReadArm64Pdata(ImageReader& reader, std::uint32_t rva, std::uint32_t size,
                    std::string_view table);
// arm64_thunks.cpp: the import thunks of A64 code (adrp x16 / ldr x16 / br x16 through an
// IAT slot), named after their imports; after the imports and the hybrid metadata.
void FindArm64ImportThunks(ImageReader& reader);
// unwind_reader.cpp: the x64 exception directory's entries and their unwind info, kept for
// comparing (model.unwind, model.unwindData); after the imports (it names their handlers).
void ReadUnwindInfo(ImageReader& reader);
// tls_reader.cpp: the TLS callbacks; appends to model.functions.
void ReadTlsCallbacks(ImageReader& reader);
// eh_frame_reader.cpp: the FDEs of .eh_frame into model.frames, their starts appended to
// model.functions.
void ReadEhFrame(ImageReader& reader);
// lsda_reader.cpp: the extent of each frame's LSDA, into model.dataTables.
void ReadLsdas(ImageReader& reader);
// go_functions.cpp: a Go program's function table, its functions' names, starts and ends
// into the reader's named starts; after the symbols (runtime.pclntab names its place).
void ReadGoFunctions(ImageReader& reader);
// code_pointers.cpp: the constructor lists among the code into model.dataTables, and the
// code their entries and the relocated words of data point at as function starts.
void ReadCodePointers(ImageReader& reader);
// clr/managed_tables.cpp: a managed image's method bodies and metadata into model.dataTables,
// so that code sections' IL is never listed as native code; after the code pointers.
void ReadManagedTables(ImageReader& reader);
// coff_symbol_reader.cpp: the COFF symbol table and its string table.
void ReadCoffSymbols(ImageReader& reader);
// resource_reader.cpp: the resource tree's three levels (type, name, language).
void ReadResources(ImageReader& reader);
// debug_reader.cpp
void ReadDebugDirectory(ImageReader& reader);
// function_starts.cpp: adds the entry point, code exports and function symbols to what the
// exception, TLS and Go readers found, then sorts and merges.
void CollectFunctionStarts(ImageReader& reader);

}  // namespace ferlo::image::detail
