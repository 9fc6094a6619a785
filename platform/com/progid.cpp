// ProgID to CLSID through HKEY_CLASSES_ROOT\<ProgID>\CLSID, following CurVer.
#include <corvane/platform/com.h>
#include <corvane/platform/registry.h>

#include <new>
#include <string>

namespace {

// A chain of CurVer keys longer than this is taken for a loop.
constexpr int kMaxCurVerHops = 8;
constexpr DWORD kMaxTextBytes = 512;

// The default value of HKCR\<progId>\<sub> as text. ERROR_SUCCESS, or the
// registry's answer (ERROR_FILE_NOT_FOUND for an empty or missing value).
// A ProgID is one key name: a text with a backslash would reach deeper keys.
LONG ReadDefaultText(const std::u16string& progId, const char16_t* sub, std::u16string* text)
{
    if (progId.empty() || progId.find(u'\\') != std::u16string::npos) {
        return ERROR_FILE_NOT_FOUND;
    }
    std::u16string path = progId + u"\\" + sub;
    corvane::RegKey key;
    LONG r = RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_QUERY_VALUE, key.Out());
    if (r != ERROR_SUCCESS) {
        return r;
    }
    char16_t buffer[kMaxTextBytes / sizeof(char16_t) + 1] = {};
    DWORD size = kMaxTextBytes;
    DWORD type = 0;
    r = RegQueryValueExW(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    if (r != ERROR_SUCCESS) {
        return r;
    }
    *text = std::u16string(buffer, size / sizeof(char16_t));
    while (!text->empty() && text->back() == u'\0') {
        text->pop_back();
    }
    return type == REG_SZ && !text->empty() ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LONG ReadClsid(const std::u16string& progId, CLSID* clsid)
{
    std::u16string text;
    const LONG r = ReadDefaultText(progId, u"CLSID", &text);
    if (r != ERROR_SUCCESS) {
        return r;
    }
    // Only the braced form: a ProgID's CLSID value never names another ProgID.
    return Succeeded(IIDFromString(text.c_str(), clsid)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// Answers that end the search: no other key could be read instead.
bool Final(LONG code)
{
    return code == ERROR_SUCCESS || code == ERROR_OUTOFMEMORY || code == ERROR_BADDB;
}

// ERROR_SUCCESS with the class, ERROR_OUTOFMEMORY, ERROR_BADDB for a registry
// file that is refused, or another miss.
LONG Lookup(const std::u16string& progId, CLSID* clsid)
{
    // The current version named by CurVer wins over the ProgID's own CLSID.
    std::u16string name = progId;
    std::u16string next;
    for (int hop = 0; hop < kMaxCurVerHops; ++hop) {
        const LONG found = ReadDefaultText(name, u"CurVer", &next);
        if (found != ERROR_SUCCESS) {
            if (Final(found)) {
                return found;
            }
            break;
        }
        const LONG read = ReadClsid(next, clsid);
        if (Final(read)) {
            return read;
        }
        name = next;
    }
    return ReadClsid(progId, clsid);
}

} // namespace

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid)
{
    if (!progId || !clsid) {
        return E_INVALIDARG;
    }
    *clsid = GUID_NULL;
    LONG r = ERROR_OUTOFMEMORY;
    try {
        r = Lookup(progId, clsid);
    } catch (const std::bad_alloc&) {
    }
    if (r == ERROR_SUCCESS) {
        return S_OK;
    }
    *clsid = GUID_NULL;
    if (r == ERROR_BADDB) {
        return REGDB_E_READREGDB;
    }
    return r == ERROR_OUTOFMEMORY ? E_OUTOFMEMORY : CO_E_CLASSSTRING;
}
