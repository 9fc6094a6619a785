#include "properties/comm/ip_address_property.h"

#include <corvane/platform/alloc.h>
#include <corvane/platform/hresult.h>
#include <corvane/platform/nls.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

namespace corvane::properties {
namespace {

// Resolver calls in one resolution, the first included.
constexpr int kResolverCalls = 101;

// A code-page copy of a wide text, freed on every path.
class AnsiText {
public:
    explicit AnsiText(const OLECHAR* text) noexcept
    {
        std::size_t length = 0;
        while (text[length] != u'\0') {
            ++length;
        }
        const std::size_t capacity = 2 * (length + 1);
        bytes_ = static_cast<char*>(CorvaneAlloc(capacity));
        if (bytes_ == nullptr) {
            return;
        }
        bytes_[0] = '\0';
        // A failed conversion leaves the text empty.
        if (WideCharToMultiByte(CP_ACP, 0, text, -1, bytes_, static_cast<INT>(capacity), nullptr, nullptr) == 0) {
            bytes_[0] = '\0';
        }
    }
    AnsiText(const AnsiText&) = delete;
    AnsiText& operator=(const AnsiText&) = delete;
    ~AnsiText() { CorvaneFree(bytes_); }

    // Null when the copy could not be allocated.
    const char* get() const noexcept { return bytes_; }

private:
    char* bytes_ = nullptr;
};

// The address of the first IPv4 result of `list`.
bool FirstIpv4Address(const addrinfo* list, ULONG* address) noexcept
{
    for (const addrinfo* result = list; result != nullptr; result = result->ai_next) {
        if (result->ai_family == AF_INET && result->ai_addr != nullptr &&
            result->ai_addrlen >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
            sockaddr_in socketAddress;
            std::memcpy(&socketAddress, result->ai_addr, sizeof(socketAddress));
            *address = socketAddress.sin_addr.s_addr;
            return true;
        }
    }
    return false;
}

// S_OK with the address `text` names, S_FALSE when it names none, or
// E_OUTOFMEMORY when the text could not be converted for the resolver.
HRESULT ReadIpv4Address(const OLECHAR* text, ULONG* address) noexcept
{
    *address = 0xFFFFFFFFu;
    if (text == nullptr) {
        return S_FALSE;
    }
    const AnsiText ansi(text);
    if (ansi.get() == nullptr) {
        return E_OUTOFMEMORY;
    }
    if (ansi.get()[0] == '\0') {
        return S_FALSE;
    }
    const in_addr_t literal = inet_addr(ansi.get());
    if (literal != INADDR_NONE) {
        *address = literal;
        return S_OK;
    }
    // IPv4 results only: a result of another family is never read as an
    // IPv4 address.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    int answer = WSATRY_AGAIN;
    addrinfo* list = nullptr;
    for (int call = 0; call < kResolverCalls && answer == WSATRY_AGAIN; ++call) {
        CorvaneFreeAddrInfo(list);
        list = nullptr;
        answer = CorvaneGetAddrInfo(ansi.get(), nullptr, &hints, &list);
    }
    const bool found = answer == 0 && FirstIpv4Address(list, address);
    CorvaneFreeAddrInfo(list);
    return found ? S_OK : S_FALSE;
}

} // namespace

bool ResolveIpv4Address(const OLECHAR* text, ULONG* address) noexcept
{
    return ReadIpv4Address(text, address) == S_OK;
}

CorvaneIpAddressProperty::~CorvaneIpAddressProperty()
{
    if (SocketsStarted != 0) {
        WSACleanup();
    }
}

HRESULT CorvaneIpAddressProperty::Initialize(IUnknown* site) noexcept
{
    CORVANE_RETURN_IF_FAILED(PropertyObject::Initialize(site));
    if (WSAStartup(kSocketVersion, &SocketStartupData) != 0) {
        return E_FAIL;
    }
    SocketsStarted = 1;
    return S_OK;
}

HRESULT CorvaneIpAddressProperty::Terminate() noexcept
{
    CORVANE_RETURN_IF_FAILED(PropertyObject::Terminate());
    if (SocketsStarted != 0) {
        WSACleanup();
        SocketsStarted = 0;
    }
    return S_OK;
}

HRESULT CorvaneIpAddressProperty::SetValueAndNotify(VARIANT* newValue, VARIANT* status) noexcept
{
    CORVANE_RETURN_IF_FAILED(PropertyObject::SetValueAndNotify(newValue, status));
    ULONG address = kNoAddress;
    if (newValue->vt == VT_BSTR && ResolveIpv4Address(newValue->bstrVal, &address) && address != kNoAddress) {
        ResolvedAddress = address;
    }
    return S_OK;
}

HRESULT CorvaneIpAddressProperty::ValidateValue(const VARIANT* value, LONG* status) noexcept
{
    if (value == nullptr || status == nullptr) {
        return E_FAIL;
    }
    *status = StatusRejected;
    if (value->vt != VT_BSTR) {
        return E_FAIL;
    }
    // Out of memory is no verdict on the text.
    ULONG address = kNoAddress;
    const HRESULT read = ReadIpv4Address(value->bstrVal, &address);
    if (Failed(read)) {
        return read;
    }
    if (read == S_OK && address != kNoAddress) {
        *status = StatusAccepted;
    }
    return S_OK;
}

HRESULT CorvaneIpAddressProperty::IpAddress(ULONG* pVal) noexcept
{
    if (pVal == nullptr) {
        return E_FAIL;
    }
    *pVal = ResolvedAddress;
    return S_OK;
}

void* CorvaneIpAddressProperty::FindMarkerInterface(REFIID iid) noexcept
{
    return IsEqualIID(iid, IHaxMloCorvaneIpAddressProperty::Iid) ? static_cast<IHaxMloCorvaneIpAddressProperty*>(this)
                                                                 : PropertyObject::FindMarkerInterface(iid);
}

} // namespace corvane::properties
