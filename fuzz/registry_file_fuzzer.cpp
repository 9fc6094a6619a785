// The registry file's text: whatever parses formats to a text that parses
// again into the same tree (which formats to the same text), and a text
// checked in parts on several threads answers as the text checked whole.
#include "fuzz/fuzz_support.h"
#include "platform/registry/registry_text.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

corvane::registry::FileBytes Bytes(std::string_view text)
{
    corvane::registry::FileBytes bytes;
    if (!text.empty()) {
        std::memcpy(bytes.Reserve(text.size(), 0), text.data(), text.size());
    }
    bytes.Resize(text.size());
    return bytes;
}

bool Load(std::string_view text, corvane::registry::Tree* tree, std::string* problem)
{
    return corvane::registry::LoadRegistryText(Bytes(text), tree, problem);
}

// Parts far smaller than the real ones, so that a short input is cut.
bool LoadInParts(std::string_view text, corvane::registry::Tree* tree, std::string* problem)
{
    auto source = std::make_unique<corvane::registry::Source>();
    source->text = Bytes(text);
    return corvane::registry::LoadRegistryText(std::move(source), tree, problem, {16, 5, 3});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace corvane::registry;
    try {
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        Tree tree;
        std::string problem;
        const bool loaded = Load(text, &tree, &problem);
        Tree parted;
        std::string partedProblem;
        const bool partedLoaded = LoadInParts(text, &parted, &partedProblem);
        if (partedLoaded != loaded || partedProblem != problem ||
            (loaded && FormatRegistryText(parted) != FormatRegistryText(tree))) {
            corvane::fuzz::Fail("a file checked in parts answers otherwise than checked whole");
        }
        if (!loaded) {
            if (problem.empty()) {
                corvane::fuzz::Fail("a refused file without a reason");
            }
            return 0;
        }
        const std::string formatted = FormatRegistryText(tree);
        Tree again;
        if (!Load(formatted, &again, &problem)) {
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
