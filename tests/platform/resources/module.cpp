// A module that only carries resources.
extern "C" __attribute__((visibility("default"))) int ResourceTestModuleMarker()
{
    return 1;
}
