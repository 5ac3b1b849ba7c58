#include "engine/image/image_model.h"

#include "engine/foundation/byte_reader.h"
#include "engine/foundation/pe_layout.h"
#include "engine/image/directory_readers.h"

namespace ferlo::image {

// Built by appending: g++ 12 at -O3 takes "#" + a temporary for an overlapping copy and warns.
std::string ImportName(const ImportModule& module, const ImportFunction& function) {
    std::string text = module.dll;
    text += '!';
    if (function.name) {
        text += *function.name;
    } else {
        text += '#';
        text += std::to_string(function.ordinal.value_or(0));
    }
    return text;
}

ImageModel ReadImageModel(const LoadedFile& file) {
    ImageModel model;
    model.fileLength = file.length;
    if (!IsPEKind(file.kind)) {
        model.warnings.push_back(std::string("not a PE32 / PE32+ image (") +
                                 FileKindName(file.kind) + ")");
        return model;
    }
    const std::optional<std::uint32_t> nt = ReadU32(FileBytes(file), pe::e_lfanew);
    if (!nt) {
        model.warnings.push_back("header: e_lfanew lies outside the file");
        return model;
    }
    model.kind = file.kind;
    detail::ImageReader reader(FileBytes(file), model);
    detail::ReadHeaders(reader, *nt);
    detail::ReadSections(file, reader);
    detail::ReadExports(reader);
    detail::ReadImports(reader);
    detail::ReadDelayImports(reader);
    detail::ReadRelocations(reader);
    detail::ReadHybridMetadata(reader);
    detail::ReadExceptionDirectory(reader);
    detail::ReadUnwindInfo(reader);
    detail::ReadTlsCallbacks(reader);
    detail::ReadEhFrame(reader);
    detail::ReadLsdas(reader);
    detail::ReadCoffSymbols(reader);
    detail::ReadGoFunctions(reader);
    detail::ReadCodePointers(reader);
    detail::ReadManagedTables(reader);
    detail::FindArm64ImportThunks(reader);
    detail::ReadDebugDirectory(reader);
    detail::ReadResources(reader);
    detail::CollectFunctionStarts(reader);
    return model;
}

}  // namespace ferlo::image
