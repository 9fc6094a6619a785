#include "generator/module_resources.h"

#include <string>
#include <string_view>
#include <utility>

namespace corvane::server {
namespace {

constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t kFixedInfoVersion = 0x00010000;
constexpr std::uint32_t kFileFlagsMask = 0x3F;
constexpr std::uint32_t kFileOsWindows32 = 0x00000004;
constexpr std::uint32_t kFileTypeDll = 2;
constexpr std::uint16_t kBinaryNode = 0;
constexpr std::uint16_t kTextNode = 1;

class Writer {
public:
    void U16(std::uint16_t value)
    {
        bytes_.push_back(static_cast<std::uint8_t>(value));
        bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    void U32(std::uint32_t value)
    {
        U16(static_cast<std::uint16_t>(value));
        U16(static_cast<std::uint16_t>(value >> 16));
    }
    // UTF-16 of ASCII text, with or without its terminator.
    void Text(std::string_view text, bool terminated)
    {
        for (const char c : text) {
            U16(static_cast<std::uint8_t>(c));
        }
        if (terminated) {
            U16(0);
        }
    }
    void Align4()
    {
        while (bytes_.size() % 4 != 0) {
            bytes_.push_back(0);
        }
    }
    std::size_t size() const noexcept { return bytes_.size(); }
    void PatchU16(std::size_t at, std::uint16_t value)
    {
        bytes_[at] = static_cast<std::uint8_t>(value);
        bytes_[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

// One node of the version record: length, value length, type, key, then the
// value and the children, each on a 4-byte boundary. The length covers the
// node with its children but not the padding after it.
template <typename Value, typename Children>
void Node(Writer& out, std::string_view key, std::uint16_t type, std::uint16_t valueLength, Value&& value,
          Children&& children)
{
    out.Align4();
    const std::size_t start = out.size();
    out.U16(0);
    out.U16(valueLength);
    out.U16(type);
    out.Text(key, true);
    out.Align4();
    value();
    children();
    out.PatchU16(start, static_cast<std::uint16_t>(out.size() - start));
}

void NoValue() {}

void StringNode(Writer& out, std::string_view key, std::string_view value)
{
    // A text value's length counts characters with the terminator.
    Node(
        out, key, kTextNode, static_cast<std::uint16_t>(value.size() + 1), [&] { out.Text(value, true); }, NoValue);
}

std::uint16_t HexNumber(std::string_view digits)
{
    return static_cast<std::uint16_t>(std::stoul(std::string(digits), nullptr, 16));
}

std::uint32_t High(const std::uint16_t (&version)[4])
{
    return std::uint32_t{version[0]} << 16 | version[1];
}
std::uint32_t Low(const std::uint16_t (&version)[4])
{
    return std::uint32_t{version[2]} << 16 | version[3];
}

} // namespace

std::vector<std::uint8_t> VersionResource(const LibraryIdentity& library)
{
    const VersionRecord& record = library.version;
    const std::string projectName(library.projectName);
    Writer out;
    const auto fixedInfo = [&] {
        for (const std::uint32_t field : {kFixedInfoSignature, kFixedInfoVersion, High(record.fileVersion),
                                          Low(record.fileVersion), High(record.fileVersion), Low(record.fileVersion),
                                          kFileFlagsMask, 0u, kFileOsWindows32, kFileTypeDll, 0u, 0u, 0u}) {
            out.U32(field);
        }
    };
    const auto strings = [&] {
        Node(out, "StringFileInfo", kTextNode, 0, NoValue, [&] {
            Node(out, record.stringBlock, kTextNode, 0, NoValue, [&] {
                StringNode(out, "FileDescription", projectName + " Module");
                StringNode(out, "FileVersion", record.versionText);
                StringNode(out, "InternalName", projectName);
                StringNode(out, "OriginalFilename", record.fileName);
                StringNode(out, "ProductName", projectName);
                StringNode(out, "ProductVersion", record.versionText);
            });
        });
        Node(out, "VarFileInfo", kTextNode, 0, NoValue, [&] {
            // The language and code page of the string block, as its name gives them.
            Node(
                out, "Translation", kBinaryNode, 4,
                [&] {
                    out.U16(HexNumber(record.stringBlock.substr(0, 4)));
                    out.U16(HexNumber(record.stringBlock.substr(4, 4)));
                },
                NoValue);
        });
    };
    Node(out, "VS_VERSION_INFO", kBinaryNode, 13 * 4, fixedInfo, strings);
    return out.Take();
}

std::vector<std::uint8_t> StringBlock(const LibraryIdentity& library)
{
    // Sixteen counted texts without terminators; the unused ones are empty.
    Writer out;
    for (UINT slot = 0; slot < 16; ++slot) {
        if (slot == library.projectNameStringId % 16) {
            out.U16(static_cast<std::uint16_t>(library.projectName.size()));
            out.Text(library.projectName, false);
        } else {
            out.U16(0);
        }
    }
    return out.Take();
}

} // namespace corvane::server
