// ProgID to CLSID through HKEY_CLASSES_ROOT\<ProgID>\CLSID, following CurVer.
#include <corvane/platform/com.h>
#include <corvane/platform/registry.h>

#include <string>

namespace {

// A chain of CurVer keys longer than this is taken for a loop.
constexpr int kMaxCurVerHops = 8;
constexpr DWORD kMaxTextBytes = 512;

// The default value of HKCR\<progId>\<sub> as text; false when missing.
bool ReadDefaultText(const std::u16string& progId, const char16_t* sub, std::u16string* text)
{
    if (progId.empty()) {
        return false;
    }
    std::u16string path = progId + u"\\" + sub;
    corvane::RegKey key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, key.Out()) != ERROR_SUCCESS) {
        return false;
    }
    char16_t buffer[kMaxTextBytes / sizeof(char16_t) + 1] = {};
    DWORD size = kMaxTextBytes;
    DWORD type = 0;
    if (RegQueryValueExW(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return false;
    }
    *text = std::u16string(buffer, size / sizeof(char16_t));
    while (!text->empty() && text->back() == u'\0') {
        text->pop_back();
    }
    return !text->empty();
}

bool ReadClsid(const std::u16string& progId, CLSID* clsid)
{
    std::u16string text;
    // Only the braced form: a ProgID's CLSID value never names another ProgID.
    return ReadDefaultText(progId, u"CLSID", &text) && Succeeded(IIDFromString(text.c_str(), clsid));
}

} // namespace

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid)
{
    if (!progId || !clsid) {
        return E_INVALIDARG;
    }
    *clsid = GUID_NULL;
    try {
        // The current version named by CurVer wins over the ProgID's own CLSID.
        std::u16string name(progId);
        std::u16string next;
        for (int hop = 0; hop < kMaxCurVerHops && ReadDefaultText(name, u"CurVer", &next); ++hop) {
            if (ReadClsid(next, clsid)) {
                return S_OK;
            }
            name = next;
        }
        if (ReadClsid(progId, clsid)) {
            return S_OK;
        }
    } catch (const std::bad_alloc&) {
        *clsid = GUID_NULL;
        return E_OUTOFMEMORY;
    }
    *clsid = GUID_NULL;
    return CO_E_CLASSSTRING;
}
