#include "script_sources.h"

#include "nls/unicode.h"
#include "resources/file_descriptor.h"

#include <corvane/platform/alloc.h>
#include <corvane/platform/hresult_codes.h>
#include <corvane/platform/nls.h>
#include <corvane/platform/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace corvane::registrar {
namespace {

// 8-bit text in the ANSI code page; trailing terminators dropped.
HRESULT FromAnsi(const char* text, std::size_t size, std::u16string* script)
{
    while (size > 0 && text[size - 1] == '\0') {
        --size;
    }
    script->clear();
    if (size == 0) {
        return S_OK;
    }
    if (size > 0x7FFFFFFF) {
        return E_OUTOFMEMORY;
    }
    // Scripts are mostly ASCII, which the ANSI code page keeps as it is.
    if (std::all_of(text, text + size, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        script->assign(text, text + size);
        return S_OK;
    }
    const INT count = static_cast<INT>(size);
    const INT needed = MultiByteToWideChar(CP_ACP, 0, text, count, nullptr, 0);
    if (needed <= 0) {
        return E_FAIL;
    }
    script->resize(static_cast<std::size_t>(needed));
    if (MultiByteToWideChar(CP_ACP, 0, text, count, script->data(), needed) != needed) {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT Decode(const std::string& bytes, std::u16string* script)
{
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        script->resize((bytes.size() - 2) / sizeof(char16_t));
        std::memcpy(script->data(), bytes.data() + 2, script->size() * sizeof(char16_t));
        return S_OK;
    }
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        return nls::Utf8ToUtf16(std::string_view(bytes).substr(3), script) ? S_OK : E_FAIL;
    }
    return FromAnsi(bytes.data(), bytes.size(), script);
}

} // namespace

HRESULT ReadScriptFile(LPCOLESTR path, std::u16string* script)
{
    std::string narrow;
    if (!path || !nls::Utf16ToUtf8(path, &narrow)) {
        return E_INVALIDARG;
    }
    const detail::FileDescriptor file(::open(narrow.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.ok()) {
        return HresultFromWin32(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    }
    std::string bytes;
    char buffer[8192];
    ssize_t n = 0;
    while ((n = ::read(file.get(), buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return HresultFromWin32(ERROR_CANTREAD);
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return Decode(bytes, script);
}

HRESULT ReadScriptResource(LPCOLESTR modulePath, UINT id, LPCOLESTR type, std::u16string* script)
{
    if (!modulePath || !type) {
        return E_INVALIDARG;
    }
    std::string narrowType;
    for (const OLECHAR* c = type; *c; ++c) {
        if (*c >= 0x80) {
            return HresultFromWin32(ERROR_RESOURCE_TYPE_NOT_FOUND);
        }
        narrowType.push_back(static_cast<char>(*c));
    }
    BYTE* data = nullptr;
    DWORD size = 0;
    const HRESULT hr = CorvaneReadResource(modulePath, narrowType.c_str(), id, CORVANE_ANY_LANGUAGE, &data, &size);
    if (Failed(hr)) {
        return hr;
    }
    HRESULT decoded = E_OUTOFMEMORY;
    try {
        decoded = FromAnsi(reinterpret_cast<const char*>(data), size, script);
    } catch (const std::bad_alloc&) {
    }
    CorvaneFree(data);
    return decoded;
}

HRESULT ParseResourceId(LPCOLESTR text, UINT* id)
{
    if (!text) {
        return E_INVALIDARG;
    }
    if (text[0] != u'#' || text[1] == u'\0') {
        return HresultFromWin32(ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    std::uint64_t value = 0;
    for (const OLECHAR* c = text + 1; *c; ++c) {
        if (*c < u'0' || *c > u'9' || (value = value * 10 + static_cast<std::uint64_t>(*c - u'0')) > 0xFFFF) {
            return HresultFromWin32(ERROR_RESOURCE_NAME_NOT_FOUND);
        }
    }
    *id = static_cast<UINT>(value);
    return S_OK;
}

} // namespace corvane::registrar
