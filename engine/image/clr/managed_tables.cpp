// A managed image's IL and metadata as data tables of the image model: the native path of a
// mixed-mode or ReadyToRun image lists them as bytes, never as instructions.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/image/clr/clr_image.h"
#include "engine/image/clr/method_body.h"
#include "engine/image/directory_readers.h"

namespace ferlo::image::detail {

namespace {

void Add(std::vector<DataTable>& tables, std::uint32_t rva, std::uint32_t size,
         DataTableKind kind) {
    if (rva != 0 && size != 0) tables.push_back({rva, size, kind});
}

}  // namespace

void ReadManagedTables(ImageReader& reader) {
    const ImageModel& model = reader.Model();
    const std::optional<clr::ClrImage> image = clr::ReadClrImage(model, reader.Bytes());
    if (!image) return;
    std::vector<DataTable> managed;
    const clr::ClrHeader& h = image->header;
    Add(managed, model.directories[DirClr].rva, model.directories[DirClr].size,
        DataTableKind::Metadata);
    Add(managed, h.metadata.rva, h.metadata.size, DataTableKind::Metadata);
    Add(managed, h.resources.rva, h.resources.size, DataTableKind::Metadata);
    Add(managed, h.strongNameSignature.rva, h.strongNameSignature.size, DataTableKind::Metadata);
    const clr::Metadata& md = image->metadata;
    for (std::uint32_t row = 1; row <= md.Rows(clr::Table::MethodDef); ++row) {
        const std::uint32_t rva = md.Value(clr::Table::MethodDef, row, 0);
        const std::uint32_t implFlags = md.Value(clr::Table::MethodDef, row, 1);
        if (rva == 0 || (implFlags & 0x3) != 0) continue;  // no body, or native code
        std::string why;
        const std::optional<clr::MethodBody> body =
            clr::ReadMethodBody(clr::BytesAtRva(model, reader.Bytes(), rva, model.fileLength), why);
        if (body) Add(managed, rva, body->size, DataTableKind::Il);
    }
    if (managed.empty()) return;
    std::vector<DataTable>& tables = reader.Model().dataTables;
    tables.insert(tables.end(), managed.begin(), managed.end());
    std::stable_sort(tables.begin(), tables.end(),
                     [](const DataTable& a, const DataTable& b) { return a.rva < b.rva; });
    // Overlapping ranges (the metadata holds the resources in some images): the first keeps
    // its bytes, the rest of a later one is joined to it.
    std::vector<DataTable> kept;
    for (const DataTable& t : tables) {
        const std::uint64_t end = std::uint64_t{t.rva} + t.size;
        if (!kept.empty() && t.rva < std::uint64_t{kept.back().rva} + kept.back().size) {
            DataTable& last = kept.back();
            if (end > std::uint64_t{last.rva} + last.size)
                last.size = static_cast<std::uint32_t>(end - last.rva);
            continue;
        }
        kept.push_back(t);
    }
    tables = std::move(kept);
}

}  // namespace ferlo::image::detail
