// Name resolution through a replaceable pair of functions, so tests can
// answer for the network.
#include <corvane/platform/winsock.h>

#include <mutex>

namespace {

void FreeNothing(addrinfo*) {}

struct Resolver {
    CorvaneResolverFn resolve = ::getaddrinfo;
    CorvaneFreeAddrInfoFn release = ::freeaddrinfo;
};

std::mutex g_lock;
Resolver g_resolver;

Resolver Current()
{
    const std::lock_guard<std::mutex> guard(g_lock);
    return g_resolver;
}

} // namespace

void CorvaneSetResolver(CorvaneResolverFn resolve, CorvaneFreeAddrInfoFn release)
{
    Resolver next;
    if (resolve) {
        next.resolve = resolve;
        next.release = release ? release : FreeNothing;
    }
    const std::lock_guard<std::mutex> guard(g_lock);
    g_resolver = next;
}

int CorvaneGetAddrInfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
{
    if (!result) {
        return EAI_FAIL;
    }
    *result = nullptr;
    const int answer = Current().resolve(node, service, hints, result);
    return answer == EAI_AGAIN ? WSATRY_AGAIN : answer;
}

void CorvaneFreeAddrInfo(addrinfo* list)
{
    if (list) {
        Current().release(list);
    }
}
