// A module that only carries a type library.
extern "C" __attribute__((visibility("default"))) int TypeLibTestModuleMarker()
{
    return 1;
}
