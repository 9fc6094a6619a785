#include "tools/common/registered_classes.h"

#include "tools/common/tool_text.h"

#include <corvane/platform/com.h>
#include <corvane/platform/registry.h>

#include <cstdio>

namespace corvane::tools {

std::u16string ClassesRootDefaultValue(const std::u16string& path)
{
    RegKey key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS) {
        return {};
    }
    OLECHAR buffer[1024];
    DWORD size = sizeof(buffer);
    DWORD type = 0;
    if (RegQueryValueExW(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        type != REG_SZ || size < sizeof(OLECHAR)) {
        return {};
    }
    // The stored size counts the terminator.
    return std::u16string(buffer, size / sizeof(OLECHAR) - 1);
}

std::size_t PrintInprocClasses(std::u16string_view server)
{
    std::size_t listed = 0;
    RegKey classes;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID", 0, KEY_READ, classes.Out()) == ERROR_SUCCESS) {
        for (DWORD index = 0;; ++index) {
            OLECHAR name[256];
            DWORD length = 256;
            if (RegEnumKeyExW(classes.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS) {
                break;
            }
            const std::u16string key = u"CLSID\\" + std::u16string(name, length);
            const std::u16string module = ClassesRootDefaultValue(key + u"\\InprocServer32");
            if (module.empty() || (!server.empty() && module != server)) {
                continue;
            }
            const std::u16string progId = ClassesRootDefaultValue(key + u"\\ProgID");
            std::printf("%s  %s  %s\n", Utf8(std::u16string_view(name, length)).c_str(),
                        progId.empty() ? "-" : Utf8(progId).c_str(), Utf8(module).c_str());
            ++listed;
        }
    }
    if (listed == 0 && server.empty()) {
        std::printf("no in-process classes are registered\n");
    } else if (listed == 0) {
        std::printf("no classes are registered with %s\n", Utf8(server).c_str());
    }
    return listed;
}

} // namespace corvane::tools
