#include "server/shared_progid.h"

#include <corvane/platform/com.h>
#include <corvane/platform/registry.h>

namespace corvane::server {
namespace {

// The default value of HKCR\<key>[\<sub>] as text; false when there is none
// or it does not fit.
template <std::size_t N> bool ReadDefault(const OLECHAR* key, const OLECHAR* sub, FixedText<N>* text) noexcept
{
    // The key and its sub-key opened as one path: one handle, one walk.
    FixedText<192> path;
    if (!path.Append(key) || (sub && (!path.Append(u"\\") || !path.Append(sub)))) {
        return false;
    }
    RegKey opened;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, opened.Out()) != ERROR_SUCCESS) {
        return false;
    }
    const HKEY from = opened.get();
    OLECHAR buffer[N] = {};
    DWORD type = 0;
    DWORD size = sizeof(buffer) - sizeof(OLECHAR);
    if (RegQueryValueExW(from, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return false;
    }
    // A stored terminator is not part of the text.
    std::size_t length = size / sizeof(OLECHAR);
    while (length > 0 && buffer[length - 1] == u'\0') {
        --length;
    }
    *text = {};
    return text->Append(std::u16string_view(buffer, length));
}

template <std::size_t N> void SetDefault(HKEY key, const FixedText<N>& text) noexcept
{
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), text.ByteSize());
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
    if (!progId_.Append(identity.progId) || !ReadDefault(progId_.c_str(), u"CLSID", &clsid_)) {
        return;
    }
    CLSID named{};
    if (CLSIDFromString(clsid_.c_str(), &named) == S_OK && IsEqualCLSID(named, identity.clsid)) {
        return;
    }
    hasDescription_ = ReadDefault(progId_.c_str(), nullptr, &description_);
    hasCurVer_ = ReadDefault(progId_.c_str(), u"CurVer", &curVer_);
    kept_ = true;
}

void SharedProgIdKeeper::Restore() const noexcept
{
    if (!kept_) {
        return;
    }
    RegKey key;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, progId_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(),
                        nullptr) != ERROR_SUCCESS) {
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
