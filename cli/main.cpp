// tarnel: the command-line face of the engine.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>

#include "cli/cli_common.h"
#include "cli/commands.h"

int main(int argc, char** argv) {
    using namespace tarnel::cli;
    CLI::App app{"tarnel: open Flash movies and take them apart"};
    app.require_subcommand(1);

    std::string file;
    bool json = false;
    auto* info = app.add_subcommand("info", "Print what the movie header says");
    info->add_option("FILE", file, "SWF file or projector")->required();
    info->add_flag("--json", json, "Machine-readable output");
    auto* tags = app.add_subcommand("tags", "List every record of the movie");
    tags->add_option("FILE", file, "SWF file or projector")->required();
    tags->add_flag("--json", json, "Machine-readable output");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    try {
        if (*info) return RunInfo(file, json);
        if (*tags) return RunTags(file, json);
    } catch (const CommandError& e) {
        std::fprintf(stderr, "tarnel: %s\n", e.message.c_str());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tarnel: %s: out of memory\n", file.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnel: %s: %s\n", file.c_str(), e.what());
        return 1;
    }
    return 0;
}
