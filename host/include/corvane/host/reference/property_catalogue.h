// The property classes a host can create, found from the live module: the
// coclasses of the module's type library, each created once to learn its key
// name. Objects come either through the registry (CoCreateInstance: only
// registered classes) or straight from a module file's DllGetClassObject.
#pragma once

#include <corvane/core/property_interfaces.h>
#include <corvane/platform/com.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/types.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane::host::reference {

// Which build to use: the installed version-1 or version-2 module through
// the registry, or a module file loaded directly.
struct ModuleChoice {
    enum class Kind { Version1, Version2, File } kind = Kind::Version2;
    std::string path; // for File
};
// Reads "v1", "v2" or a path.
ModuleChoice ParseModuleChoice(std::string_view text);

// Property numbers the host gives keys: the numbers other classes read from
// an item are fixed, every other key counts from kFirstOtherNumber in the
// order of the module's classes.
inline constexpr LONG kNameNumber = 1;         // the item's name ("MloName"); the host
                                               // answers it itself while no object does
inline constexpr LONG kFollowSwitchNumber = 8; // the follow-a-master switch, held by the
                                               // host (the item's `follows-master`)
inline constexpr LONG kMasterNumber = 16;      // the master's identifier ("MasterAccessPath")
inline constexpr LONG kFirstOtherNumber = 100;

struct PropertyClass {
    CLSID clsid{};
    std::u16string className; // the coclass name
    std::u16string progId;    // as registered; empty when the registry has none
    std::u16string keyName;
    LONG number = 0;
    bool fullInterface = false; // answers IHaxMloProperty, not only the base
};

class PropertyCatalogue {
public:
    PropertyCatalogue() = default;
    PropertyCatalogue(const PropertyCatalogue&) = delete;
    PropertyCatalogue& operator=(const PropertyCatalogue&) = delete;
    ~PropertyCatalogue();

    // Finds the module, reads its classes and creates each once. On failure
    // `error` says why (a missing module, no registered class, ...).
    HRESULT Load(const ModuleChoice& choice, std::string* error);

    const std::vector<PropertyClass>& classes() const noexcept { return classes_; }
    const std::string& modulePath() const noexcept { return modulePath_; }
    // The class whose key name is `key` (compared folding A-Z), or null.
    const PropertyClass* Find(std::u16string_view key) const;
    // A ProgID or coclass name, as describe takes it.
    const PropertyClass* FindByName(std::u16string_view name) const;
    // A new, detached object of the class.
    HRESULT Create(const PropertyClass& type, ComPtr<IHaxMloPropertyBase>* out) const;

private:
    HRESULT CreateObject(REFCLSID clsid, ComPtr<IHaxMloPropertyBase>* out) const;

    std::vector<PropertyClass> classes_;
    std::unordered_map<std::u16string, std::size_t> byKey_;
    std::string modulePath_;
    HMODULE module_ = nullptr; // loaded directly (File)
    DllGetClassObjectFn getClassObject_ = nullptr;
};

// The installed module of a build: <dir of the platform library>/corvane/vN/CorvaneProperties.dll.
std::string InstalledModulePath(int version);

} // namespace corvane::host::reference
