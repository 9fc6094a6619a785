#include "generator/registry_script.h"

#include "typelib_writer/typelib_model.h"

#include <string_view>

namespace corvane::server {
namespace {

struct TemplateLine {
    int indent;
    std::string_view text;
};

// Placeholders: {P} version-independent ProgID, {D} description, {C} CLSID,
// {V} version digit, {L} LIBID. "%MODULE%" is the registrar's own token.
constexpr TemplateLine kScript[] = {
    {0, "HKCR"},
    {0, "{"},
    {1, "{P}.{V} = s '{D}'"},
    {1, "{"},
    {2, "CLSID = s '{C}'"},
    {1, "}"},
    {1, "{P} = s '{D}'"},
    {1, "{"},
    {2, "CLSID = s '{C}'"},
    {2, "CurVer = s '{P}.{V}'"},
    {1, "}"},
    {1, "NoRemove CLSID"},
    {1, "{"},
    {2, "ForceRemove {C} = s '{D}'"},
    {2, "{"},
    {3, "ProgID = s '{P}.{V}'"},
    {3, "VersionIndependentProgID = s '{P}'"},
    {3, "InprocServer32 = s '%MODULE%'"},
    {3, "{"},
    {4, "val ThreadingModel = s 'Both'"},
    {3, "}"},
    {3, "'TypeLib' = s '{L}'"},
    {2, "}"},
    {1, "}"},
    {0, "}"},
};

} // namespace

std::string RegistryScript(const ClassIdentity& identity, const LibraryIdentity& library)
{
    const std::string progId(identity.progId);
    const std::string description = std::string(identity.className) + " Class";
    const std::string clsid =
        identity.scriptClsid.empty() ? tlb::FormatGuid(identity.clsid) : std::string(identity.scriptClsid);
    const std::string version = std::to_string(library.majorVersion);
    const std::string libid = tlb::FormatGuid(library.libid);

    std::string script;
    for (const TemplateLine& line : kScript) {
        script.append(static_cast<std::size_t>(line.indent), '\t');
        for (std::size_t i = 0; i < line.text.size(); ++i) {
            // A placeholder is a letter in braces; a brace alone is script text.
            const bool placeholder = line.text[i] == '{' && i + 2 < line.text.size() && line.text[i + 2] == '}';
            if (!placeholder) {
                script += line.text[i];
                continue;
            }
            switch (line.text[i + 1]) {
            case 'P':
                script += progId;
                break;
            case 'D':
                script += description;
                break;
            case 'C':
                script += clsid;
                break;
            case 'V':
                script += version;
                break;
            case 'L':
                script += libid;
                break;
            default:
                script.append(line.text.substr(i, 3));
                break;
            }
            i += 2;
        }
        script += "\r\n";
    }
    return script;
}

} // namespace corvane::server
