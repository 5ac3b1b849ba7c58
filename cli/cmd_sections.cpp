// ferlo-cli sections FILE [--json]: the file's kind and its usable section headers.

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/input_files.h"
#include "cli/text_format.h"
#include "engine/foundation/loaded_file.h"
#include "engine/foundation/pe_image.h"
#include "engine/foundation/printable_name.h"

namespace ferlo::cli {

namespace {

struct SectionsArgs {
    std::string path;
    bool json = false;
};

// Copies the headers in table order. The dereference relies on UsableSectionCount: each index
// below that count must have a readable header.
std::vector<SectionHeader> UsableSections(const LoadedFile& file) {
    std::vector<SectionHeader> headers;
    const std::uint32_t count = UsableSectionCount(file);
    for (std::uint32_t i = 0; i < count; ++i) headers.push_back(*ReadSectionHeader(file, i));
    return headers;
}

// The text form stops early where there is nothing to tabulate: after the kind for a file that is
// not PE, after the count when no section is usable.
void PrintText(const LoadedFile& file, const std::vector<SectionHeader>& sections) {
    std::cout << "Kind: " << FileKindName(file.kind) << "\n";
    if (!IsPEKind(file.kind)) return;
    const std::uint32_t declared = DeclaredSectionCount(file);
    std::cout << "Sections: " << sections.size();
    // With 5 sections declared and 3 usable, the line reads "Sections: 3 of 5 declared" and the
    // note.
    if (declared != sections.size()) {
        std::cout << " of " << declared << " declared (the rest lie outside the file)";
    }
    std::cout << "\n";
    if (sections.empty()) return;
    std::cout << "Name      VirtualAddress  VirtualSize  PointerToRawData  SizeOfRawData  "
                 "Characteristics\n";
    for (const SectionHeader& s : sections) {
        // The widths equal the lengths of the headings above (14 for VirtualAddress, 11 for
        // VirtualSize and so on) with two blanks between, so a changed heading needs its width
        // changed too. The name goes through PrintableName here, while PrintJson leaves it to
        // JsonString.
        std::cout << PadRight(PrintableName(SectionName(s)), 8) << "  "
                  << PadRight(Hex8(s.virtualAddress), 14) << "  "
                  << PadRight(Hex8(s.virtualSize), 11) << "  "
                  << PadRight(Hex8(s.pointerToRawData), 16) << "  "
                  << PadRight(Hex8(s.sizeOfRawData), 13) << "  " << Hex8(s.characteristics) << "\n";
    }
}

// Writes the same keys for every kind of file, so a reader finds "sections" even when it is empty.
// numberOfSections is the declared count and can exceed the array's length.
void PrintJson(const LoadedFile& file, const std::vector<SectionHeader>& sections) {
    std::cout << "{\n  \"kind\": " << JsonString(FileKindName(file.kind))
              << ",\n  \"kindCode\": " << file.kind
              << ",\n  \"numberOfSections\": " << DeclaredSectionCount(file)
              << ",\n  \"sections\": [";
    // Written before each entry and turned into a comma after the first, which leaves no comma
    // behind the last.
    const char* separator = "\n";
    for (const SectionHeader& s : sections) {
        std::cout << separator << "    {\"name\": " << JsonString(SectionName(s))
                  << ", \"virtualAddress\": \"" << Hex8(s.virtualAddress)
                  << "\", \"virtualSize\": \"" << Hex8(s.virtualSize)
                  << "\", \"pointerToRawData\": \"" << Hex8(s.pointerToRawData)
                  << "\", \"sizeOfRawData\": \"" << Hex8(s.sizeOfRawData)
                  << "\", \"characteristics\": \"" << Hex8(s.characteristics) << "\"}";
        separator = ",\n";
    }
    // Without entries the bracket closes on the same line, giving "sections": [].
    std::cout << (sections.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace

// Status 2 means the file could not be loaded; declared sections that lie outside it are only
// reported and still give 0.
void AddSectionsCommand(CLI::App& app, int& exitStatus) {
    auto* command = app.add_subcommand("sections", "Print a file's kind and its section table");
    // Owned by the callback, which the parser keeps as long as it parses.
    auto args = std::make_shared<SectionsArgs>();
    command->add_option("FILE", args->path, "the file to read")->required();
    command->add_flag("--json", args->json, "print a JSON document instead of a table");
    command->callback([args, &exitStatus] {
        const std::unique_ptr<LoadedFile> file = LoadOrReport(args->path);
        if (!file) {
            exitStatus = 2;
            return;
        }
        const std::vector<SectionHeader> sections = UsableSections(*file);
        if (args->json) {
            PrintJson(*file, sections);
        } else {
            PrintText(*file, sections);
        }
        exitStatus = 0;
    });
}

}  // namespace ferlo::cli
