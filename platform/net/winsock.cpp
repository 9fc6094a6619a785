// Start-up count of the socket layer. Sockets themselves are the C
// library's; starting only records that a caller wants them.
#include <corvane/platform/loader.h>
#include <corvane/platform/winsock.h>

#include <cstring>
#include <mutex>

namespace {

constexpr BYTE kHighestMajor = 2;
constexpr BYTE kHighestMinor = 2;
constexpr WORD kHighest = MakeWord(kHighestMajor, kHighestMinor);
// What version 1 callers expect in the limits that version 2 no longer fills.
constexpr USHORT kVersion1MaxSockets = 32767;
constexpr USHORT kVersion1MaxDatagram = 65467;

std::mutex g_lock;
INT g_starts = 0;
INT g_startFailure = 0;

BYTE Major(WORD version) noexcept
{
    return static_cast<BYTE>(version & 0xFF);
}
BYTE Minor(WORD version) noexcept
{
    return static_cast<BYTE>(version >> 8);
}

bool Above(WORD a, WORD b) noexcept
{
    return Major(a) != Major(b) ? Major(a) > Major(b) : Minor(a) > Minor(b);
}

void Fill(WSADATA* data, WORD version) noexcept
{
    std::memset(data, 0, sizeof(*data));
    data->wVersion = version;
    data->wHighVersion = kHighest;
    constexpr char kDescription[] = "Corvane socket layer";
    constexpr char kStatus[] = "Running";
    std::memcpy(data->szDescription, kDescription, sizeof(kDescription));
    std::memcpy(data->szSystemStatus, kStatus, sizeof(kStatus));
    if (Major(version) < 2) {
        data->iMaxSockets = kVersion1MaxSockets;
        data->iMaxUdpDg = kVersion1MaxDatagram;
    }
}

} // namespace

INT WSAStartup(WORD version, WSADATA* data)
{
    if (!data) {
        return WSAEFAULT;
    }
    if (Major(version) == 0) {
        Fill(data, kHighest);
        return WSAVERNOTSUPPORTED;
    }
    Fill(data, Above(version, kHighest) ? kHighest : version);
    const std::lock_guard<std::mutex> guard(g_lock);
    if (g_startFailure != 0) {
        return g_startFailure;
    }
    ++g_starts;
    return 0;
}

INT WSACleanup()
{
    {
        const std::lock_guard<std::mutex> guard(g_lock);
        if (g_starts > 0) {
            --g_starts;
            return 0;
        }
    }
    WSASetLastError(WSANOTINITIALISED);
    return SOCKET_ERROR;
}

INT CorvaneWinsockStartCount()
{
    const std::lock_guard<std::mutex> guard(g_lock);
    return g_starts;
}

void CorvaneFailWinsockStartups(INT code)
{
    const std::lock_guard<std::mutex> guard(g_lock);
    g_startFailure = code;
}

INT WSAGetLastError()
{
    return static_cast<INT>(GetLastError());
}

void WSASetLastError(INT code)
{
    SetLastError(static_cast<DWORD>(code));
}
