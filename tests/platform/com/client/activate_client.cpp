// corvane-activate-client CLSID-or-ProgID: a second process that creates the
// test server's class named on the command line and checks its answer.
// Exit 0 on success, 1 with the failing HRESULT on standard error otherwise.
#include "tests/platform/com/testserver/test_server.h"

#include <corvane/platform/com.h>
#include <corvane/platform/com_ptr.h>

#include <cstdio>
#include <string>

using namespace corvane::testserver;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvane-activate-client CLSID-or-ProgID\n");
        return 2;
    }
    std::u16string name;
    for (const char* c = argv[1]; *c; ++c) {
        name.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    }
    CLSID clsid{};
    HRESULT hr = CLSIDFromString(name.c_str(), &clsid);
    corvane::ComPtr<ITestValue> object;
    if (Succeeded(hr)) {
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue, object.OutVoid());
    }
    INT value = 0;
    if (Succeeded(hr)) {
        hr = object->GetValue(&value);
    }
    if (Failed(hr) || value != kTestValue) {
        std::fprintf(stderr, "activation failed: 0x%08x\n", static_cast<unsigned>(hr));
        return 1;
    }
    return 0;
}
