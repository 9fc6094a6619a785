// The socket library's start-up count and a seam for name resolution.
// inet_addr, getaddrinfo and freeaddrinfo are the C library's own.
#pragma once

#include <corvane/platform/types.h>

#include <netdb.h>

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
    USHORT iMaxSockets;
    USHORT iMaxUdpDg;
    char* lpVendorInfo;
};

inline constexpr INT WSATRY_AGAIN = 11002;
inline constexpr INT WSANOTINITIALISED = 10093;
inline constexpr INT WSAVERNOTSUPPORTED = 10092;
constexpr WORD MakeWord(BYTE low, BYTE high) noexcept { return static_cast<WORD>(low | (high << 8)); }

CORVANE_API INT WSAStartup(WORD version, WSADATA* data);
CORVANE_API INT WSACleanup();
// Current start-up count (for tests).
CORVANE_API INT CorvaneWinsockStartCount();

// Name resolution through the platform: the C library's getaddrinfo unless a
// test has installed a replacement. The result codes are getaddrinfo's, with
// EAI_AGAIN answered as WSATRY_AGAIN.
using CorvaneResolverFn = int (*)(const char* node, const char* service, const addrinfo* hints, addrinfo** result);
using CorvaneFreeAddrInfoFn = void (*)(addrinfo* list);
CORVANE_API void CorvaneSetResolver(CorvaneResolverFn resolve, CorvaneFreeAddrInfoFn release);
CORVANE_API int CorvaneGetAddrInfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result);
CORVANE_API void CorvaneFreeAddrInfo(addrinfo* list);
