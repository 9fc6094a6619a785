// corvane-tlbgen DESCRIPTION OUTPUT: compiles a text description of a type
// library (see description.h) into a .tlb file.
#include "typelib_writer/description.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: corvane-tlbgen DESCRIPTION OUTPUT.tlb\n");
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input) {
        std::fprintf(stderr, "corvane-tlbgen: cannot open %s\n", argv[1]);
        return 1;
    }
    const std::string text(std::istreambuf_iterator<char>(input), {});
    corvane::tlb::LibraryModel model;
    std::string error;
    if (!corvane::tlb::ParseDescription(text, model, error)) {
        std::fprintf(stderr, "%s:%s\n", argv[1], error.c_str() + 5);
        return 1;
    }
    const corvane::tlb::WriteResult result = corvane::tlb::WriteTypeLibrary(model);
    if (!result.ok()) {
        std::fprintf(stderr, "corvane-tlbgen: %s: %s\n", argv[1], result.error.c_str());
        return 1;
    }
    std::ofstream output(argv[2], std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(result.bytes.data()), static_cast<std::streamsize>(result.bytes.size()));
    if (!output) {
        std::fprintf(stderr, "corvane-tlbgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
