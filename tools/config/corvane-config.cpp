// corvane-config: checks, normalises and describes driver configurations
// with the real property objects, through the reference host.
//
//   corvane-config check FILE...          report every line that is not accepted
//   corvane-config format [-i] FILE       the normalised configuration
//   corvane-config describe [NAME]...     the classes, read from live objects
//
// Exit status: 0 all accepted, 1 something is not, 2 usage or input errors.
#include "tools/config/commands.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>

namespace {

using namespace corvane::config;

int Run(int argc, char** argv)
{
    CLI::App app{"Checks, normalises and describes driver configurations with the property objects.\n"
                 "Checking a file runs the registered components it names."};
    app.require_subcommand(1);
    app.fallthrough();
    Options options;
    app.add_flag("--json", options.json, "Write the results as JSON");
    app.add_option("--module", options.module,
                   "The build: v1 or v2 (installed, through the registry), or the path of a module file")
        ->capture_default_str();

    std::vector<std::string> files;
    CLI::App* check = app.add_subcommand("check", "Report every line that is not accepted");
    check->add_option("FILE", files, "Configuration files")->required();

    std::string file;
    bool inPlace = false;
    CLI::App* format = app.add_subcommand("format", "Write the normalised configuration");
    format->add_option("FILE", file, "Configuration file")->required();
    format->add_flag("-i,--in-place", inPlace, "Replace the file (atomically) instead of writing to standard output");

    std::vector<std::string> names;
    CLI::App* describe = app.add_subcommand("describe", "Describe the property classes (all without arguments)");
    describe->add_option("NAME", names, "Key names, ProgIDs or class names");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? 0 : kUsageOrInput;
    }
    if (check->parsed()) {
        return RunCheck(options, files);
    }
    if (format->parsed()) {
        return RunFormat(options, file, inPlace);
    }
    return RunDescribe(options, names);
}

} // namespace

int main(int argc, char** argv)
{
    // Whatever goes wrong ends in a message and a status, never an abort.
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "corvane-config: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "corvane-config: an unexpected error\n");
    }
    return kUsageOrInput;
}
