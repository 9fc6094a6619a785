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

inline constexpr INT SOCKET_ERROR = -1;
inline constexpr INT WSATRY_AGAIN = 11002;
inline constexpr INT WSANOTINITIALISED = 10093;
inline constexpr INT WSAVERNOTSUPPORTED = 10092;
inline constexpr INT WSAEFAULT = 10014;
constexpr WORD MakeWord(BYTE low, BYTE high) noexcept
{
    return static_cast<WORD>(low | (high << 8));
}

// Versions 1.0 to 2.2 are offered (low byte major, high byte minor); a
// higher request is answered with 2.2. Returns 0, WSAVERNOTSUPPORTED or
// WSAEFAULT (null data); each success adds one to the start-up count.
CORVANE_API INT WSAStartup(WORD version, WSADATA* data);
// Undoes one start: 0, or SOCKET_ERROR with WSAGetLastError() answering
// WSANOTINITIALISED when the count is already 0.
CORVANE_API INT WSACleanup();
// The calling thread's last socket error (the thread's GetLastError code).
CORVANE_API INT WSAGetLastError();
CORVANE_API void WSASetLastError(INT code);
// Current start-up count (for tests).
CORVANE_API INT CorvaneWinsockStartCount();
// For tests: from now on every start-up answers `code` without counting a
// start (0 restores normal start-ups).
CORVANE_API void CorvaneFailWinsockStartups(INT code);

// Name resolution through the platform: the C library's getaddrinfo unless a
// test has installed a replacement. The result codes are getaddrinfo's, with
// EAI_AGAIN answered as WSATRY_AGAIN. A null `resolve` restores the C
// library's pair; a null `release` with a replacement means its lists need
// no freeing. Install a replacement before lists are handed out: a list is
// freed by whatever release function is installed when it is freed.
using CorvaneResolverFn = int (*)(const char* node, const char* service, const addrinfo* hints, addrinfo** result);
using CorvaneFreeAddrInfoFn = void (*)(addrinfo* list);
CORVANE_API void CorvaneSetResolver(CorvaneResolverFn resolve, CorvaneFreeAddrInfoFn release);
CORVANE_API int CorvaneGetAddrInfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result);
CORVANE_API void CorvaneFreeAddrInfo(addrinfo* list);
