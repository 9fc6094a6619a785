// What every fuzz target shares: no name lookup leaves the process, a
// registry file of the run's own, and the input read as wide text.
#pragma once

#include <corvane/platform/winsock.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace corvane::fuzz {

inline int RefuseLookup(const char*, const char*, const addrinfo*, addrinfo** result)
{
    *result = nullptr;
    return EAI_NONAME;
}

// Every target calls this first: a lookup answers "no such name" at once,
// so that no input reaches a network, and the registry is a file of this
// process unless the run names one.
inline void Isolate()
{
    CorvaneSetResolver(&RefuseLookup, nullptr);
    if (std::getenv("CORVANE_REGISTRY") == nullptr) {
        const char* tmp = std::getenv("TMPDIR");
        const std::string path = std::string(tmp ? tmp : "/tmp") + "/corvane-fuzz-" + std::to_string(getpid()) + ".reg";
        setenv("CORVANE_REGISTRY", path.c_str(), 1);
    }
}

// The input as UTF-16 code units, two bytes each (an odd last byte is dropped).
inline std::u16string WideText(const std::uint8_t* data, std::size_t size)
{
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    return text;
}

// A broken invariant: said on stderr, then the run stops as a crash.
[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

} // namespace corvane::fuzz

// libFuzzer's start-up hook (and the replay main's): every target includes
// this header once.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    corvane::fuzz::Isolate();
    return 0;
}
