#include "typelib_writer/description.h"

#include "typelib_writer/ascii_case.h"
#include "typelib_writer/number_text.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

namespace corvane::tlb {
namespace {

struct NamedValue {
    std::string_view name;
    std::uint32_t value;
};

constexpr NamedValue kTypeNames[] = {
    {"VOID", 24},
    {"HRESULT", 25},
    {"SCODE", 10},
    {"LONG", 3},
    {"I4", 3},
    {"ULONG", 19},
    {"UI4", 19},
    {"INT", 22},
    {"UINT", 23},
    {"SHORT", 2},
    {"I2", 2},
    {"USHORT", 18},
    {"UI2", 18},
    {"BYTE", 17},
    {"UI1", 17},
    {"CHAR", 16},
    {"I1", 16},
    {"LONGLONG", 20},
    {"I8", 20},
    {"ULONGLONG", 21},
    {"UI8", 21},
    {"FLOAT", 4},
    {"R4", 4},
    {"DOUBLE", 5},
    {"R8", 5},
    {"CY", 6},
    {"DATE", 7},
    {"BSTR", 8},
    {"IDISPATCH", 9},
    {"DISPATCH", 9},
    {"VARIANT_BOOL", 11},
    {"BOOL", 11},
    {"VARIANT", 12},
    {"IUNKNOWN", 13},
    {"UNKNOWN", 13},
    {"DECIMAL", 14},
    {"LPSTR", 30},
    {"LPWSTR", 31},
    {"INT_PTR", 37},
    {"UINT_PTR", 38},
};

constexpr NamedValue kTypeFlags[] = {
    {"appobject", 0x1},       {"cancreate", 0x2},      {"licensed", 0x4},       {"predeclid", 0x8},
    {"hidden", 0x10},         {"control", 0x20},       {"dual", 0x40},          {"nonextensible", 0x80},
    {"oleautomation", 0x100}, {"restricted", 0x200},   {"aggregatable", 0x400}, {"replaceable", 0x800},
    {"dispatchable", 0x1000}, {"reversebind", 0x2000}, {"proxy", 0x4000},
};

constexpr NamedValue kLibFlags[] = {{"restricted", 0x1}, {"control", 0x2}, {"hidden", 0x4}, {"hasdiskimage", 0x8}};

constexpr NamedValue kImplFlags[] = {{"default", 0x1}, {"source", 0x2}, {"restricted", 0x4}, {"defaultvtable", 0x8}};

constexpr NamedValue kParamFlags[] = {{"in", 0x1}, {"out", 0x2}, {"lcid", 0x4}, {"retval", 0x8}, {"optional", 0x10}};

constexpr NamedValue kInvokeKinds[] = {{"func", 1}, {"propget", 2}, {"propput", 4}, {"propputref", 8}};

constexpr NamedValue kSysKinds[] = {{"win16", 0}, {"win32", 1}, {"mac", 2}, {"win64", 3}};

struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<std::string> Tokenize(std::string_view line)
{
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string text;
            for (++i;; ++i) {
                if (i >= line.size()) {
                    throw ParseError("unterminated text");
                }
                if (line[i] == '"') {
                    ++i;
                    break;
                }
                if (line[i] == '\\' && i + 1 < line.size()) {
                    ++i;
                }
                text.push_back(line[i]);
            }
            tokens.push_back(std::move(text));
        } else {
            const std::size_t end = line.find_first_of(" \t\r#", i);
            tokens.emplace_back(line.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
            i = end == std::string_view::npos ? line.size() : end;
        }
    }
    return tokens;
}

std::uint32_t Number(const std::string& text)
{
    const auto value = ParseNumber(text);
    if (!value) {
        throw ParseError("\"" + text + "\" is not a number");
    }
    return *value;
}

template <std::size_t N> std::optional<std::uint32_t> Lookup(const NamedValue (&table)[N], std::string_view name)
{
    for (const NamedValue& entry : table) {
        if (SameName(entry.name, name)) {
            return entry.value;
        }
    }
    return std::nullopt;
}

template <std::size_t N>
std::uint32_t FlagsOf(const NamedValue (&table)[N], const std::vector<std::string>& tokens, std::size_t from)
{
    std::uint32_t flags = 0;
    for (std::size_t i = from; i < tokens.size(); ++i) {
        const auto named = Lookup(table, tokens[i]);
        flags |= named ? *named : Number(tokens[i]);
    }
    return flags;
}

GUID GuidOf(const std::string& text)
{
    GUID guid{};
    if (!ParseGuid(text, guid)) {
        throw ParseError("\"" + text + "\" is not a GUID");
    }
    return guid;
}

void VersionOf(const std::string& text, std::uint16_t& major, std::uint16_t& minor)
{
    const std::size_t dot = text.find('.');
    if (dot == std::string::npos) {
        throw ParseError("\"" + text + "\" is not a version major.minor");
    }
    const std::uint32_t high = Number(text.substr(0, dot));
    const std::uint32_t low = Number(text.substr(dot + 1));
    if (high > 0xFFFF || low > 0xFFFF) {
        throw ParseError("version \"" + text + "\" out of range");
    }
    major = static_cast<std::uint16_t>(high);
    minor = static_cast<std::uint16_t>(low);
}

TypeRef TypeOf(const std::string& text)
{
    std::size_t stars = 0;
    while (stars < text.size() && text[text.size() - 1 - stars] == '*') {
        ++stars;
    }
    const std::string base = text.substr(0, text.size() - stars);
    auto vt = Lookup(kTypeNames, base.starts_with("VT_") || base.starts_with("vt_") ? base.substr(3) : base);
    if (!vt) {
        throw ParseError("unknown type \"" + base + "\"");
    }
    return TypeRef{static_cast<std::uint16_t>(*vt), static_cast<std::uint32_t>(stars)};
}

class Parser {
public:
    explicit Parser(LibraryModel& model) : model_(model) {}

    void Statement(const std::vector<std::string>& t)
    {
        const std::string& keyword = t[0];
        const auto need = [&](std::size_t count) {
            if (t.size() < count) {
                throw ParseError("\"" + keyword + "\" needs " + std::to_string(count - 1) + " arguments");
            }
        };
        if (keyword == "library") {
            need(4);
            if (haveLibrary_) {
                throw ParseError("a second library");
            }
            haveLibrary_ = true;
            model_.name = t[1];
            model_.libid = GuidOf(t[2]);
            VersionOf(t[3], model_.majorVersion, model_.minorVersion);
            target_ = Target::Library;
            return;
        }
        if (!haveLibrary_) {
            throw ParseError("the description must start with \"library\"");
        }
        if (keyword == "coclass" || keyword == "interface") {
            need(3);
            TypeModel type;
            type.kind = keyword == "coclass" ? TypeKind::CoClass : TypeKind::Interface;
            type.name = t[1];
            type.guid = GuidOf(t[2]);
            model_.types.push_back(std::move(type));
            target_ = Target::Type;
        } else if (keyword == "helpstring") {
            need(2);
            switch (target_) {
            case Target::Library:
                model_.helpString = t[1];
                break;
            case Target::Type:
                model_.types.back().helpString = t[1];
                break;
            case Target::Method:
                model_.types.back().functions.back().helpString = t[1];
                break;
            }
        } else if (keyword == "lcid") {
            need(2);
            model_.lcid = Number(t[1]);
        } else if (keyword == "syskind") {
            need(2);
            const auto kind = Lookup(kSysKinds, t[1]);
            if (!kind) {
                throw ParseError("unknown system kind \"" + t[1] + "\"");
            }
            model_.sysKind = *kind;
        } else if (keyword == "import") {
            need(4);
            model_.importFile = t[1];
            model_.importLibid = GuidOf(t[2]);
            VersionOf(t[3], model_.importMajorVersion, model_.importMinorVersion);
        } else if (keyword == "flags") {
            if (target_ == Target::Library) {
                model_.libFlags = FlagsOf(kLibFlags, t, 1);
            } else {
                CurrentType().typeFlags = FlagsOf(kTypeFlags, t, 1);
            }
        } else if (keyword == "version") {
            need(2);
            TypeModel& type = CurrentType();
            VersionOf(t[1], type.majorVersion, type.minorVersion);
        } else if (keyword == "implements") {
            need(2);
            TypeModel& type = CurrentType();
            if (type.kind != TypeKind::CoClass) {
                throw ParseError("only a coclass implements interfaces");
            }
            type.interfaces.push_back({t[1], FlagsOf(kImplFlags, t, 2)});
        } else if (keyword == "base") {
            need(2);
            CurrentInterface().baseInterface = t[1] == "none" ? std::string() : t[1];
        } else if (keyword == "method") {
            need(5);
            TypeModel& type = CurrentInterface();
            const auto kind = Lookup(kInvokeKinds, t[3]);
            if (!kind) {
                throw ParseError("unknown invoke kind \"" + t[3] + "\"");
            }
            type.functions.push_back(FunctionModel{
                t[1], static_cast<std::int32_t>(Number(t[2])), static_cast<InvokeKind>(*kind), {}, TypeOf(t[4]), {}});
            target_ = Target::Method;
        } else if (keyword == "param") {
            need(3);
            if (target_ != Target::Method) {
                throw ParseError("\"param\" belongs to a method");
            }
            model_.types.back().functions.back().parameters.push_back(
                {t[1], TypeOf(t[2]), static_cast<std::uint16_t>(FlagsOf(kParamFlags, t, 3))});
        } else {
            throw ParseError("unknown statement \"" + keyword + "\"");
        }
    }

private:
    enum class Target { Library, Type, Method };

    TypeModel& CurrentType()
    {
        if (model_.types.empty()) {
            throw ParseError("no coclass or interface above");
        }
        return model_.types.back();
    }
    TypeModel& CurrentInterface()
    {
        TypeModel& type = CurrentType();
        if (type.kind != TypeKind::Interface) {
            throw ParseError("only an interface has a base and methods");
        }
        return type;
    }

    LibraryModel& model_;
    bool haveLibrary_ = false;
    Target target_ = Target::Library;
};

} // namespace

std::vector<std::string> FlagNames(FlagSet set, std::uint32_t flags)
{
    const auto names = [&](const auto& table) {
        std::vector<std::string> out;
        for (const NamedValue& entry : table) {
            if ((flags & entry.value) != 0) {
                out.emplace_back(entry.name);
                flags &= ~entry.value;
            }
        }
        if (flags != 0) {
            char text[16];
            std::snprintf(text, sizeof text, "0x%X", flags);
            out.emplace_back(text);
        }
        return out;
    };
    switch (set) {
    case FlagSet::Type:
        return names(kTypeFlags);
    case FlagSet::Library:
        return names(kLibFlags);
    case FlagSet::ImplType:
        return names(kImplFlags);
    case FlagSet::Parameter:
        return names(kParamFlags);
    case FlagSet::InvokeKind:
        return names(kInvokeKinds);
    }
    return {};
}

std::string_view VarTypeName(std::uint16_t vt) noexcept
{
    for (const NamedValue& entry : kTypeNames) {
        if (entry.value == vt) {
            return entry.name;
        }
    }
    return {};
}

bool ParseDescription(std::string_view text, LibraryModel& model, std::string& error)
{
    model = LibraryModel{};
    Parser parser(model);
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    try {
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            ++lineNumber;
            const std::vector<std::string> tokens = Tokenize(text.substr(start, end - start));
            if (!tokens.empty()) {
                parser.Statement(tokens);
            }
            start = end + 1;
        }
        if (model.name.empty()) {
            throw ParseError("no library statement");
        }
    } catch (const ParseError& e) {
        error = "line " + std::to_string(lineNumber) + ": " + e.what();
        return false;
    }
    return true;
}

} // namespace corvane::tlb
