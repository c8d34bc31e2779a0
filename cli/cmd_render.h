#pragma once
// The picture commands: `render` (frames as PNG) and `thumbs` (a thumbnail
// of every drawable item).
#include <CLI/CLI.hpp>
#include <string>

namespace tarnel::cli {

class RenderCommands {
public:
    // Adds the two sub-commands and their options to the program.
    void Register(CLI::App& app);
    // Whether one of them was chosen on the command line.
    bool Chosen() const;
    // Runs the chosen one; returns the exit status (throws CommandError).
    int Run() const;

private:
    CLI::App* render_ = nullptr;
    CLI::App* thumbs_ = nullptr;
    std::string file_, out_;
    long spriteId_ = -1;
    long frame_ = 1;
    bool all_ = false;
    double scale_ = 1.0;
    int size_ = 95;
};

} // namespace tarnel::cli
