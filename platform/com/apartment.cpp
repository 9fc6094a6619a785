// Apartments do not exist here: initialisation only keeps a per-thread count
// so that the first call answers S_OK and later ones S_FALSE.
#include <corvane/platform/com.h>

namespace {

thread_local int t_initialisations = 0;

} // namespace

HRESULT CoInitializeEx(LPVOID /*reserved*/, DWORD /*flags*/)
{
    return ++t_initialisations == 1 ? S_OK : S_FALSE;
}

HRESULT CoInitialize(LPVOID reserved)
{
    return CoInitializeEx(reserved, 0);
}

void CoUninitialize()
{
    if (t_initialisations > 0) {
        --t_initialisations;
    }
}
