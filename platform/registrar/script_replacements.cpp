#include "script_syntax.h"

#include <corvane/platform/fold_case.h>

namespace corvane::registrar {

void Replacements::Add(std::u16string_view name, std::u16string_view value)
{
    for (auto& item : items_) {
        if (nls::EqualFoldingCase<char16_t>(item.first, name)) {
            item.second = value;
            return;
        }
    }
    items_.emplace_back(name, value);
}

const std::u16string* Replacements::Find(std::u16string_view name) const noexcept
{
    for (const auto& item : items_) {
        if (nls::EqualFoldingCase<char16_t>(item.first, name)) {
            return &item.second;
        }
    }
    return nullptr;
}

HRESULT ExpandReplacements(std::u16string_view script, const Replacements& replacements, std::u16string* out)
{
    out->clear();
    out->reserve(script.size());
    std::size_t i = 0;
    while (i < script.size()) {
        const std::size_t percent = script.find(u'%', i);
        if (percent == std::u16string_view::npos) {
            out->append(script.substr(i));
            break;
        }
        out->append(script.substr(i, percent - i));
        const std::size_t close = script.find(u'%', percent + 1);
        if (close == std::u16string_view::npos) {
            return DISP_E_EXCEPTION;
        }
        if (close == percent + 1) {
            out->push_back(u'%');
        } else {
            const std::u16string* value = replacements.Find(script.substr(percent + 1, close - percent - 1));
            if (!value) {
                return DISP_E_EXCEPTION;
            }
            out->append(*value);
        }
        i = close + 1;
    }
    return S_OK;
}

} // namespace corvane::registrar
