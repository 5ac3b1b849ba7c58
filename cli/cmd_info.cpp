// ferlo-cli info FILE [--json | --symbols]: what the image says about itself.

#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/info_report.h"
#include "cli/input_files.h"
#include "engine/image/image_model.h"

namespace ferlo::cli {

namespace {

struct InfoArgs {
    std::string path;
    bool json = false;
    bool symbols = false;
};

}  // namespace

void AddInfoCommand(CLI::App& app, int& exitStatus) {
    auto* command = app.add_subcommand(
        "info", "Print a PE file's headers, directories, exports, imports and function starts");
    // Owned by the callback, which the parser keeps as long as it parses.
    auto args = std::make_shared<InfoArgs>();
    command->add_option("FILE", args->path, "the file to read")->required();
    auto* json = command->add_flag("--json", args->json, "print a JSON document instead of text");
    command
        ->add_flag("--symbols", args->symbols,
                   "print one line per named address (RVA, source, name), sorted by RVA")
        ->excludes(json);
    command->callback([args, &exitStatus] {
        const std::unique_ptr<LoadedFile> file = LoadOrReport(args->path);
        if (!file) {
            exitStatus = 2;
            return;
        }
        const image::ImageModel model = image::ReadImageModel(*file);
        if (args->symbols) {
            PrintInfoSymbols(std::cout, model);
        } else if (args->json) {
            PrintInfoJson(std::cout, model, file->kind);
        } else {
            PrintInfoText(std::cout, model, file->kind);
        }
        exitStatus = 0;
    });
}

}  // namespace ferlo::cli
