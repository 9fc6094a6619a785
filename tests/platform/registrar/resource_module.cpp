// A module that only carries registry scripts as resources.
extern "C" __attribute__((visibility("default"))) int RegistrarTestModuleMarker()
{
    return 0;
}
