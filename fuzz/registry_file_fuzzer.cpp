// The registry file's text: whatever parses formats to a text that parses
// again into the same tree (which formats to the same text).
#include "fuzz/fuzz_support.h"
#include "platform/registry/registry_text.h"

#include <new>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    corvane::fuzz::Isolate();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace corvane::registry;
    try {
        Tree tree;
        std::string problem;
        if (!ParseRegistryText({reinterpret_cast<const char*>(data), size}, &tree, &problem)) {
            if (problem.empty()) {
                corvane::fuzz::Fail("a refused file without a reason");
            }
            return 0;
        }
        const std::string formatted = FormatRegistryText(tree);
        Tree again;
        if (!ParseRegistryText(formatted, &again, &problem)) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            corvane::fuzz::Fail("a formatted file does not parse");
        }
        if (FormatRegistryText(again) != formatted) {
            corvane::fuzz::Fail("a formatted file reads back as another tree");
        }
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
