// ferlo-cli info FILE [--json | --symbols] [--pdb FILE] [--symbol-dir DIR...]: what the image
// says about itself, with the names of its PDB.

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/info_report.h"
#include "cli/input_files.h"
#include "cli/symbol_options.h"
#include "engine/image/image_model.h"

namespace ferlo::cli {

namespace {

struct InfoArgs {
    std::string path;
    bool json = false;
    bool symbols = false;
    std::string pdb;
    std::vector<std::string> symbolDirs;
};

}  // namespace

// The callback loads the file, builds the model, adds the PDB's names and prints one of three
// forms. Only a file that cannot be loaded gives status 2; a PDB message is just a warning and
// leaves it at 0.
void AddInfoCommand(CLI::App& app, int& exitStatus) {
    auto* command = app.add_subcommand(
        "info", "Print a PE file's headers, directories, exports, imports and function starts");
    // Owned by the callback, which the parser keeps as long as it parses.
    auto args = std::make_shared<InfoArgs>();
    command->add_option("FILE", args->path, "the file to read")->required();
    // Kept so that --symbols can exclude it: the parser refuses both together, and the order of
    // the branches in the callback decides nothing.
    auto* json = command->add_flag("--json", args->json, "print a JSON document instead of text");
    command
        ->add_flag("--symbols", args->symbols,
                   "print one line per named address (RVA, source, name), sorted by RVA")
        ->excludes(json);
    command->add_option("--pdb", args->pdb, "read this PDB, whether it matches the image or not")
        ->type_name("FILE");
    // One value per use keeps a FILE that follows from being taken as another folder, and TakeAll
    // collects the repeats: --symbol-dir A --symbol-dir B gives both.
    command
        ->add_option("--symbol-dir", args->symbolDirs,
                     "look for the PDB in DIR too, as a folder or a symbol store (repeatable)")
        ->type_name("DIR")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    command->callback([args, &exitStatus] {
        const std::unique_ptr<LoadedFile> file = LoadOrReport(args->path);
        if (!file) {
            exitStatus = 2;
            return;
        }
        image::ImageModel model = image::ReadImageModel(*file);
        // Has to precede the printing and the look at pdb.message, as it works on the model that
        // both read.
        image::FindPdbNames(model, file->path, SymbolSearchFor(args->symbolDirs, args->pdb));
        if (!model.pdb.message.empty()) ReportWarning(model.pdb.message);
        const std::optional<image::clr::Assembly> clr =
            image::clr::ReadAssembly(model, FileBytes(*file));
        if (args->symbols) {
            PrintInfoSymbols(std::cout, model);
        } else if (args->json) {
            // The printers take a pointer, null when no CLR assembly was read.
            PrintInfoJson(std::cout, model, file->kind, clr ? &*clr : nullptr);
        } else {
            PrintInfoText(std::cout, model, file->kind, clr ? &*clr : nullptr);
        }
        exitStatus = 0;
    });
}

}  // namespace ferlo::cli
