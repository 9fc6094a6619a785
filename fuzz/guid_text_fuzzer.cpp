// CLSID and ProgID texts: a text that reads as a GUID prints back as the
// same GUID (as the same text, but for letter case, where it was braced), and
// a ProgID finds only a class the registry names, through any CurVer chain.
#include "fuzz/fuzz_support.h"

#include <corvane/platform/com.h>
#include <corvane/platform/registry.h>

namespace {

// {0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}
constexpr CLSID kRegistered = {0x0F1E2D3C, 0x4B5A, 0x6978, {0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0}};

void SetText(const char16_t* path, const char16_t* text)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        corvane::fuzz::Fail("the registry cannot be written");
    }
    const std::u16string value(text);
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
}

char16_t Upper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool registered = [] {
        // A class under a ProgID, one reached through CurVer, and a CurVer loop.
        SetText(u"Fuzz.Class\\CLSID", u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
        SetText(u"Fuzz.Versioned\\CurVer", u"Fuzz.Class");
        SetText(u"Fuzz.Loop\\CurVer", u"Fuzz.Loop");
        SetText(u"Fuzz.Bad\\CLSID", u"{not a class}");
        return true;
    }();
    (void)registered;
    std::u16string text = corvane::fuzz::WideText(data, size);
    if (data != nullptr && size > 0 && (data[0] & 0x80) == 0 && (size % 2) == 1) {
        // An odd size reads the input as 8-bit text, where ProgIDs live.
        text.assign(data, data + size);
    }
    text = text.substr(0, text.find(u'\0'));

    CLSID clsid = kRegistered;
    if (Succeeded(CLSIDFromString(text.c_str(), &clsid))) {
        OLECHAR printed[39] = {};
        if (StringFromGUID2(clsid, printed, 39) != 39) {
            corvane::fuzz::Fail("a GUID does not print");
        }
        CLSID again = GUID_NULL;
        if (CLSIDFromString(printed, &again) != S_OK || !IsEqualGUID(again, clsid)) {
            corvane::fuzz::Fail("a printed GUID reads as another");
        }
        if (!text.empty() && text[0] == u'{') {
            for (std::size_t i = 0; i < 39; ++i) {
                if (i >= text.size() + 1 || Upper(text[i]) != Upper(printed[i])) {
                    corvane::fuzz::Fail("a braced GUID prints as another text");
                }
            }
        } else if (!IsEqualGUID(clsid, kRegistered)) {
            corvane::fuzz::Fail("a ProgID text reads as a class no ProgID names");
        }
    }
    CLSID byProgId = GUID_NULL;
    if (Succeeded(CLSIDFromProgID(text.c_str(), &byProgId)) && !IsEqualGUID(byProgId, kRegistered)) {
        corvane::fuzz::Fail("a ProgID finds a class that is not registered");
    }
    IID iid = GUID_NULL;
    if (Succeeded(IIDFromString(text.c_str(), &iid))) {
        OLECHAR printed[39] = {};
        StringFromGUID2(iid, printed, 39);
        for (std::size_t i = 0; i < 39; ++i) {
            if (i >= text.size() + 1 || Upper(text[i]) != Upper(printed[i])) {
                corvane::fuzz::Fail("an interface text prints as another");
            }
        }
    }
    return 0;
}
