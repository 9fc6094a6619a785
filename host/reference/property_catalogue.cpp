/*
 * Turns a property module, installed or given as a path, into a catalogue of property classes that
 * can be created. Load reads the coclasses from the module's type library, creates each one once
 * against a temporary host to learn its key, and records it in classes_, with byKey_ mapping the
 * folded key to its index. The lookups search what Load recorded, so Load comes first. Objects of
 * a module given as a file come from that module's own class factory, those of an installed one
 * through the registered classes.
 */
#include "host/reference/host_objects.h"
#include "tools/common/registered_classes.h"
#include "tools/common/tool_text.h"

#include <corvane/host/reference/property_catalogue.h>
#include <corvane/host/reference/reference_host.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/loader.h>
#include <corvane/platform/oleauto.h>
#include <corvane/platform/typelib.h>
#include <corvane/platform/variant.h>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace corvane::host::reference {
namespace {

using tools::Utf16;
using tools::Utf8;

constexpr std::u16string_view kNameKey = u"MloName";
constexpr std::u16string_view kMasterKey = u"MasterAccessPath";

std::u16string GuidText(REFGUID guid)
{
    // A GUID in braces is 38 characters. The returned count includes the terminator, so 39 becomes
    // a length of 38; 0 means failure and gives an empty string.
    OLECHAR text[40];
    const INT written = StringFromGUID2(guid, text, 40);
    return written > 0 ? std::u16string(text, static_cast<std::size_t>(written - 1)) : std::u16string();
}

std::u16string RegisteredProgId(REFCLSID clsid)
{
    return tools::ClassesRootDefaultValue(u"CLSID\\" + GuidText(clsid) + u"\\ProgID");
}

bool IsFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

struct Coclass {
    CLSID clsid;
    std::u16string name;
};

// Appends to out. Entries that cannot be read are skipped, so S_OK with nothing added is possible
// and the caller has to check for it.
HRESULT ReadCoclasses(const std::string& path, std::vector<Coclass>* out)
{
    const std::u16string file = Utf16(path);
    ComPtr<ITypeLib> library;
    HRESULT hr = LoadTypeLib(file.c_str(), library.Out());
    if (Failed(hr)) {
        return hr;
    }
    const UINT count = library->GetTypeInfoCount();
    for (UINT i = 0; i < count; ++i) {
        TYPEKIND kind{};
        if (Failed(library->GetTypeInfoType(i, &kind)) || kind != TKIND_COCLASS) {
            continue;
        }
        ComPtr<ITypeInfo> info;
        TYPEATTR* attributes = nullptr;
        if (Failed(library->GetTypeInfo(i, info.Out())) || Failed(info->GetTypeAttr(&attributes))) {
            continue;
        }
        // The GUID is copied here because attributes belongs to info and is invalid after
        // ReleaseTypeAttr.
        Coclass coclass{attributes->guid, {}};
        info->ReleaseTypeAttr(attributes);
        Bstr name;
        // A class without a readable name is still kept, with an empty one.
        if (Succeeded(library->GetDocumentation(static_cast<INT>(i), name.Out(), nullptr, nullptr, nullptr))) {
            coclass.name = std::u16string(name.view());
        }
        out->push_back(std::move(coclass));
    }
    return S_OK;
}

} // namespace

// The match is exact: "V1" or "v3" is taken as a file path.
ModuleChoice ParseModuleChoice(std::string_view text)
{
    if (text == "v1") {
        return {ModuleChoice::Kind::Version1, {}};
    }
    if (text == "v2") {
        return {ModuleChoice::Kind::Version2, {}};
    }
    return {ModuleChoice::Kind::File, std::string(text)};
}

std::string InstalledModulePath(int version)
{
    OLECHAR path[PATH_MAX];
    // The address of a platform function finds the platform library itself, so the result depends
    // neither on the working directory nor on the program's location.
    HMODULE platform = CorvaneModuleFromAddress(reinterpret_cast<const void*>(&SysAllocString));
    const DWORD length = GetModuleFileNameW(platform, path, PATH_MAX);
    std::string directory = Utf8(std::u16string_view(path, length));
    // Keeps the last slash: for "/opt/lib/x.so" rfind gives 8 and the text is cut to the 9
    // characters "/opt/lib/".
    directory.resize(directory.rfind('/') + 1);
    return directory + "corvane/v" + std::to_string(version) + "/CorvaneProperties.dll";
}

PropertyCatalogue::~PropertyCatalogue()
{
    // Only a module given as a file is held here. Objects created from it must be released before
    // the catalogue goes, as their code lives in the module.
    if (module_) {
        FreeLibrary(module_);
    }
}

HRESULT PropertyCatalogue::Load(const ModuleChoice& choice, std::string* error)
{
    if (choice.kind == ModuleChoice::Kind::File) {
        char resolved[PATH_MAX];
        if (!IsFile(choice.path) || !::realpath(choice.path.c_str(), resolved)) {
            *error = "the module file " + choice.path + " does not exist";
            return CO_E_DLLNOTFOUND;
        }
        // The path is now absolute with links resolved, so the type library and LoadLibraryW below
        // get the same file.
        modulePath_ = resolved;
    } else {
        modulePath_ = InstalledModulePath(choice.kind == ModuleChoice::Kind::Version1 ? 1 : 2);
        if (!IsFile(modulePath_)) {
            *error = "the module " + modulePath_ + " is not installed";
            return CO_E_DLLNOTFOUND;
        }
    }

    std::vector<Coclass> coclasses;
    HRESULT hr = ReadCoclasses(modulePath_, &coclasses);
    if (Failed(hr) || coclasses.empty()) {
        *error = "the module " + modulePath_ + " carries no readable type library (" + tools::FormatHresult(hr) + ")";
        // An empty library comes with a success code, which must not be returned as the result,
        // hence E_FAIL.
        return Failed(hr) ? hr : E_FAIL;
    }

    if (choice.kind == ModuleChoice::Kind::File) {
        const std::u16string path = Utf16(modulePath_);
        module_ = LoadLibraryW(path.c_str());
        // CreateObject chooses its route by this pointer, so it has to be set before the loop
        // below creates anything.
        getClassObject_ =
            module_ ? reinterpret_cast<DllGetClassObjectFn>(GetProcAddress(module_, "DllGetClassObject")) : nullptr;
        if (!getClassObject_) {
            *error = "the module " + modulePath_ + " cannot be loaded or has no DllGetClassObject";
            return CO_E_ERRORINDLL;
        }
    }

    // Some objects give their definition only when attached (the host
    // supplies their value): each is attached to a host of default facts.
    HostFacts defaults;
    defaults.millisecondForm = 200;
    // Declared outside the loop so that it outlives each object attached to it.
    ReferenceHost host(defaults);
    HostItem& item = host.AddItem(nullptr, u"catalogue", false, std::nullopt);

    HRESULT lastFailure = S_OK;
    for (const Coclass& coclass : coclasses) {
        ComPtr<IHaxMloPropertyBase> object;
        hr = CreateObject(coclass.clsid, &object);
        if (Failed(hr)) {
            // A class of the library that this build does not serve, or one
            // the registry does not know.
            lastFailure = hr;
            continue;
        }
        // The result is not checked: whether a class is listed depends on GetDefinition succeeding
        // with a string key.
        object->Initialize(ReferenceHost::Site(item));
        Variant key;
        Variant value;
        Variant status;
        const HRESULT defined = object->GetDefinition(&key, &value, &status);
        // Comes before the check so that an object without a usable definition is detached too.
        object->Terminate();
        if (Failed(defined) || key.vt != VT_BSTR) {
            continue;
        }
        PropertyClass type;
        type.clsid = coclass.clsid;
        type.className = coclass.name;
        type.progId = RegisteredProgId(coclass.clsid);
        type.keyName = std::u16string(BstrView(key.bstrVal));
        ComPtr<IHaxMloProperty> full;
        type.fullInterface = Succeeded(object.As(IID_IHaxMloProperty, &full)) && full;
        const std::u16string folded = FoldName(type.keyName);
        // The first class with a key wins. A later one whose key differs only in case is dropped
        // entirely, so FindByName cannot return it either.
        if (byKey_.count(folded)) {
            continue;
        }
        if (type.keyName == kNameKey) {
            type.number = kNameNumber;
        } else if (type.keyName == kMasterKey) {
            type.number = kMasterNumber;
        } else {
            // The size counts the name and master classes too, so numbers can have gaps: with the
            // name class at index 0, the next other class gets kFirstOtherNumber + 1.
            type.number = kFirstOtherNumber + static_cast<LONG>(classes_.size());
        }
        // The size before push_back is the index the class is about to get, so these two lines
        // must stay in this order.
        byKey_.emplace(folded, classes_.size());
        classes_.push_back(std::move(type));
    }
    if (classes_.empty()) {
        if (choice.kind == ModuleChoice::Kind::File) {
            *error = "no class of " + modulePath_ + " could be created (" + tools::FormatHresult(lastFailure) + ")";
        } else {
            const char* registry = std::getenv("CORVANE_REGISTRY");
            *error = "none of the classes of " + modulePath_ + " is registered in " +
                     (registry ? std::string(registry) : std::string("the user's registry")) + " (" +
                     tools::FormatHresult(lastFailure) + "); register the module first";
        }
        // Objects may have been created without giving a key; lastFailure can then still be S_OK
        // and E_FAIL stands in.
        return Failed(lastFailure) ? lastFailure : E_FAIL;
    }
    return S_OK;
}

// Returns null for an unknown key. The pointer refers to an element of classes_ and must not
// outlive the catalogue.
const PropertyClass* PropertyCatalogue::Find(std::u16string_view key) const
{
    const auto found = byKey_.find(FoldName(key));
    return found == byKey_.end() ? nullptr : &classes_[found->second];
}

// Tries ProgID and class name first, then the registry, and the property key last, so a text that
// is both a class name and another class's key finds the former.
const PropertyClass* PropertyCatalogue::FindByName(std::u16string_view name) const
{
    const std::u16string folded = FoldName(name);
    for (const PropertyClass& type : classes_) {
        if (FoldName(type.progId) == folded || FoldName(type.className) == folded) {
            return &type;
        }
    }
    // A version-independent ProgID, or any the registry maps to one of them.
    CLSID clsid{};
    const std::u16string text(name);
    if (Succeeded(CLSIDFromProgID(text.c_str(), &clsid))) {
        for (const PropertyClass& type : classes_) {
            // A registered ProgID counts only if its class is in this catalogue; otherwise the
            // search goes on to the key.
            if (type.clsid == clsid) {
                return &type;
            }
        }
    }
    return Find(name);
}

HRESULT PropertyCatalogue::Create(const PropertyClass& type, ComPtr<IHaxMloPropertyBase>* out) const
{
    return CreateObject(type.clsid, out);
}

HRESULT PropertyCatalogue::CreateObject(REFCLSID clsid, ComPtr<IHaxMloPropertyBase>* out) const
{
    // Without a directly loaded module the class must be registered. The factory route below needs
    // no registration.
    if (!getClassObject_) {
        return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IHaxMloPropertyBase, out->OutVoid());
    }
    ComPtr<IClassFactory> factory;
    const HRESULT hr = getClassObject_(clsid, IID_IClassFactory, factory.OutVoid());
    if (Failed(hr)) {
        return hr;
    }
    return factory->CreateInstance(nullptr, IID_IHaxMloPropertyBase, out->OutVoid());
}

} // namespace corvane::host::reference
