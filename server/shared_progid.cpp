#include "server/shared_progid.h"

#include <corvane/platform/com.h>
#include <corvane/platform/registry.h>

namespace corvane::server {
namespace {

// The default value of HKCR\<key>[\<sub>] as text; false when there is none
// or it does not fit.
template <std::size_t N> bool ReadDefault(const OLECHAR* key, const OLECHAR* sub, FixedText<N>* text) noexcept
{
    RegKey opened;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_QUERY_VALUE, opened.Out()) != ERROR_SUCCESS) {
        return false;
    }
    RegKey subKey;
    HKEY from = opened.get();
    if (sub) {
        if (RegOpenKeyExW(opened.get(), sub, 0, KEY_QUERY_VALUE, subKey.Out()) != ERROR_SUCCESS) {
            return false;
        }
        from = subKey.get();
    }
    DWORD type = 0;
    DWORD size = sizeof(text->text) - sizeof(OLECHAR);
    if (RegQueryValueExW(from, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text->text), &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        *text = {};
        return false;
    }
    text->length = size / sizeof(OLECHAR);
    text->text[text->length] = u'\0';
    // A stored terminator is not part of the text.
    while (text->length > 0 && text->text[text->length - 1] == u'\0') {
        --text->length;
    }
    return true;
}

template <std::size_t N> void SetDefault(HKEY key, const FixedText<N>& text) noexcept
{
    const auto size = static_cast<DWORD>((text.length + 1) * sizeof(OLECHAR));
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.text), size);
}

template <std::size_t N> void WriteSubKeyDefault(HKEY parent, const OLECHAR* sub, const FixedText<N>& text) noexcept
{
    RegKey key;
    if (RegCreateKeyExW(parent, sub, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(), nullptr) == ERROR_SUCCESS) {
        SetDefault(key.get(), text);
    }
}

} // namespace

SharedProgIdKeeper::SharedProgIdKeeper(const ClassIdentity& identity) noexcept
{
    for (const char c : identity.progId) {
        const OLECHAR wide = static_cast<unsigned char>(c);
        if (!progId_.Append(std::u16string_view(&wide, 1))) {
            return;
        }
    }
    if (!ReadDefault(progId_.text, u"CLSID", &clsid_)) {
        return;
    }
    CLSID named{};
    if (CLSIDFromString(clsid_.text, &named) == S_OK && IsEqualCLSID(named, identity.clsid)) {
        return;
    }
    hasDescription_ = ReadDefault(progId_.text, nullptr, &description_);
    hasCurVer_ = ReadDefault(progId_.text, u"CurVer", &curVer_);
    kept_ = true;
}

void SharedProgIdKeeper::Restore() const noexcept
{
    if (!kept_) {
        return;
    }
    RegKey key;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, progId_.text, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(), nullptr) !=
        ERROR_SUCCESS) {
        return;
    }
    if (hasDescription_) {
        SetDefault(key.get(), description_);
    }
    WriteSubKeyDefault(key.get(), u"CLSID", clsid_);
    if (hasCurVer_) {
        WriteSubKeyDefault(key.get(), u"CurVer", curVer_);
    }
}

} // namespace corvane::server
