#include "server/module_path.h"

namespace corvane::server {
namespace {

constexpr OLECHAR kSeparator = u'/';

} // namespace

ScriptPathText DoubleApostrophes(std::u16string_view path) noexcept
{
    // The buffer holds every character of a readable path twice.
    ScriptPathText doubled;
    for (const OLECHAR c : path) {
        const std::u16string_view part = c == u'\'' ? std::u16string_view(u"''") : std::u16string_view(&c, 1);
        doubled.Append(part);
    }
    return doubled;
}

std::u16string_view FileNamePart(std::u16string_view path) noexcept
{
    const std::size_t separator = path.rfind(kSeparator);
    return separator == std::u16string_view::npos ? std::u16string_view() : path.substr(separator + 1);
}

std::u16string_view DirectoryPart(std::u16string_view path) noexcept
{
    const std::size_t separator = path.rfind(kSeparator);
    return separator == std::u16string_view::npos ? std::u16string_view() : path.substr(0, separator + 1);
}

TypeLibraryPathText TypeLibraryFilePath(std::u16string_view path) noexcept
{
    // Only a period in the file name starts an extension; one in a directory
    // name does not.
    const std::size_t separator = path.rfind(kSeparator);
    const std::size_t nameStart = separator == std::u16string_view::npos ? 0 : separator + 1;
    const std::size_t period = path.rfind(u'.');
    const std::size_t stem = period != std::u16string_view::npos && period >= nameStart ? period : path.size();
    TypeLibraryPathText result;
    result.Append(path.substr(0, stem));
    result.Append(u".tlb");
    return result;
}

} // namespace corvane::server
