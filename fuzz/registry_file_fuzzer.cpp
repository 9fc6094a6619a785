// The registry file's text: whatever parses formats to a text that parses
// again into the same tree (which formats to the same text).
#include "fuzz/fuzz_support.h"
#include "platform/registry/registry_text.h"

#include <cstring>
#include <new>

namespace {

// The text is copied because LoadRegistryText takes over the buffer it is given.
bool Load(std::string_view text, corvane::registry::Tree* tree, std::string* problem)
{
    corvane::registry::FileBytes bytes;
    // An empty input may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!text.empty()) {
        std::memcpy(bytes.Reserve(text.size(), 0), text.data(), text.size());
    }
    bytes.Resize(text.size());
    return corvane::registry::LoadRegistryText(std::move(bytes), tree, problem);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace corvane::registry;
    try {
        Tree tree;
        std::string problem;
        if (!Load({reinterpret_cast<const char*>(data), size}, &tree, &problem)) {
            // The caller has only this text to tell the user why a file was refused, so an empty
            // one counts as a failure.
            if (problem.empty()) {
                corvane::fuzz::Fail("a refused file without a reason");
            }
            return 0;
        }
        const std::string formatted = FormatRegistryText(tree);
        Tree again;
        if (!Load(formatted, &again, &problem)) {
            // Fail aborts, so the parser's reason has to be printed first.
            std::fprintf(stderr, "%s\n", problem.c_str());
            corvane::fuzz::Fail("a formatted file does not parse");
        }
        // Comparing the two texts stands in for comparing the trees: a key or value lost or
        // changed on the way shows up as different text.
        if (FormatRegistryText(again) != formatted) {
            corvane::fuzz::Fail("a formatted file reads back as another tree");
        }
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
