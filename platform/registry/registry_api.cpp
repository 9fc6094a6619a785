// The Reg* functions over the store: handles, paths and access rights.
#include "registry_store.h"
#include "registry_text.h"

#include <corvane/platform/alloc.h>
#include <corvane/platform/registry.h>

#include <cstring>
#include <unordered_set>

namespace corvane::registry {
namespace {

constexpr std::size_t kMaxKeyNameLength = 255;

// What a handle that is not a predefined root points at.
struct OpenKey {
    std::size_t root = 0;
    std::vector<std::u16string> path;
    REGSAM access = 0;
};

void DestroyHandle(const OpenKey* open) noexcept
{
    open->~OpenKey();
    CorvaneFree(const_cast<OpenKey*>(open));
}

// Handles this process holds; guarded by the store's mutex.
std::unordered_set<const OpenKey*>& Handles()
{
    static auto* handles = new std::unordered_set<const OpenKey*>;
    return *handles;
}

// Where a handle (plus a sub-key path) points: a root and the names below it.
struct KeyPath {
    std::size_t root = 0;
    std::vector<std::u16string> names;
    REGSAM access = 0;
};

LONG BaseOf(HKEY key, KeyPath* out)
{
    for (std::size_t i = 0; i < kRoots.size(); ++i) {
        if (key == PredefinedKey(kRoots[i].bits)) {
            out->root = i;
            out->names.clear();
            out->access = KEY_ALL_ACCESS;
            return ERROR_SUCCESS;
        }
    }
    const auto* open = reinterpret_cast<const OpenKey*>(key);
    if (!key || Handles().count(open) == 0) {
        return ERROR_INVALID_HANDLE;
    }
    out->root = open->root;
    out->names = open->path;
    out->access = open->access;
    return ERROR_SUCCESS;
}

bool Allows(const KeyPath& path, REGSAM right)
{
    return (path.access & (right | MAXIMUM_ALLOWED)) != 0;
}

// Appends the components of `subKey` to `path`.
LONG AppendSubKey(LPCWSTR subKey, KeyPath* path)
{
    if (!subKey || !*subKey) {
        return ERROR_SUCCESS;
    }
    std::u16string_view rest(subKey);
    for (;;) {
        const std::size_t cut = rest.find(u'\\');
        const std::u16string_view name = rest.substr(0, cut);
        if (name.empty()) {
            return ERROR_BAD_PATHNAME;
        }
        if (name.size() > kMaxKeyNameLength || !IsStorableName(name)) {
            return ERROR_INVALID_PARAMETER;
        }
        path->names.emplace_back(name);
        if (cut == std::u16string_view::npos) {
            return ERROR_SUCCESS;
        }
        rest.remove_prefix(cut + 1);
    }
}

template <typename TreeT> auto Find(TreeT& tree, const KeyPath& path, std::size_t depth) -> decltype(&tree.roots[0])
{
    auto* key = &tree.roots[path.root];
    for (std::size_t i = 0; i < depth && key; ++i) {
        key = key->FindChild(path.names[i]);
    }
    return key;
}

// The key of `path`, distinguishing a vanished handle key (ERROR_KEY_DELETED)
// from a missing sub-key (ERROR_FILE_NOT_FOUND).
template <typename TreeT>
LONG Locate(TreeT& tree, const KeyPath& path, std::size_t handleDepth, decltype(&tree.roots[0])* out)
{
    if (!Find(tree, path, handleDepth)) {
        return ERROR_KEY_DELETED;
    }
    *out = Find(tree, path, path.names.size());
    return *out ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// Handles come from the platform allocator, so fault injection reaches them
// and a handle never closed shows as a live allocation.
LONG NewHandle(const KeyPath& path, REGSAM access, HKEY* result)
{
    void* memory = CorvaneAlloc(sizeof(OpenKey));
    if (!memory) {
        return ERROR_OUTOFMEMORY;
    }
    auto* open = new (memory) OpenKey;
    try {
        open->root = path.root;
        open->path = path.names;
        open->access = access;
        Handles().insert(open);
    } catch (const std::bad_alloc&) {
        DestroyHandle(open);
        return ERROR_OUTOFMEMORY;
    }
    *result = reinterpret_cast<HKEY>(open);
    return ERROR_SUCCESS;
}

std::u16string_view NameOrDefault(LPCWSTR name)
{
    return name ? std::u16string_view(name) : std::u16string_view();
}

// The key that `key` + `subKey` name in `tree`, and its path.
template <typename TreeT, typename KeyT>
LONG LocateKey(TreeT& tree, HKEY key, LPCWSTR subKey, KeyPath* path, KeyT** found)
{
    LONG r = BaseOf(key, path);
    const std::size_t handleDepth = path->names.size();
    if (r == ERROR_SUCCESS) {
        r = AppendSubKey(subKey, path);
    }
    return r == ERROR_SUCCESS ? Locate(tree, *path, handleDepth, found) : r;
}

// Runs fn(key, path) on the key that `key` + `subKey` name, for reading.
template <typename Fn> LONG ReadKey(HKEY key, LPCWSTR subKey, Fn&& fn)
{
    return Store::Instance().Read([&](const Tree& tree) -> LONG {
        KeyPath path;
        const Key* found = nullptr;
        const LONG r = LocateKey(tree, key, subKey, &path, &found);
        return r == ERROR_SUCCESS ? fn(*found, path) : r;
    });
}

// Runs fn(key, path, changed) on the key that `key` + `subKey` name, for writing.
template <typename Fn> LONG WriteKey(HKEY key, LPCWSTR subKey, Fn&& fn)
{
    return Store::Instance().Write([&](Tree& tree, bool* changed) -> LONG {
        KeyPath path;
        Key* found = nullptr;
        const LONG r = LocateKey(tree, key, subKey, &path, &found);
        return r == ERROR_SUCCESS ? fn(*found, path, changed) : r;
    });
}

// Removes the key that `key` + `subKey` name from its parent, when `allowed` agrees.
template <typename Check> LONG DeleteKeyAt(HKEY key, LPCWSTR subKey, Check&& allowed)
{
    return Store::Instance().Write([&](Tree& tree, bool* changed) -> LONG {
        KeyPath path;
        Key* found = nullptr;
        LONG r = LocateKey(tree, key, subKey, &path, &found);
        if (r != ERROR_SUCCESS) {
            return r;
        }
        if (path.names.empty()) {
            return ERROR_ACCESS_DENIED;
        }
        r = allowed(*found);
        if (r != ERROR_SUCCESS) {
            return r;
        }
        Find(tree, path, path.names.size() - 1)->RemoveChild(path.names.back());
        *changed = true;
        return ERROR_SUCCESS;
    });
}

} // namespace
} // namespace corvane::registry

using namespace corvane::registry;

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD /*options*/, REGSAM access, HKEY* result)
{
    if (!result) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    return ReadKey(key, subKey, [&](const Key&, const KeyPath& path) { return NewHandle(path, access, result); });
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD /*reserved*/, LPWSTR /*className*/, DWORD /*options*/,
                     REGSAM access, SECURITY_ATTRIBUTES* /*security*/, HKEY* result, DWORD* disposition)
{
    if (!result || !subKey) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    return WriteKey(key, nullptr, [&](Key& base, const KeyPath& basePath, bool* changed) -> LONG {
        KeyPath path = basePath;
        LONG r = AppendSubKey(subKey, &path);
        if (r != ERROR_SUCCESS) {
            return r;
        }
        // Walk what exists; refuse before creating anything the handle may not create.
        Key* current = &base;
        std::size_t depth = basePath.names.size();
        for (Key* next; depth < path.names.size() && (next = current->FindChild(path.names[depth])); ++depth) {
            current = next;
        }
        const bool createdAny = depth < path.names.size();
        if (createdAny && !Allows(basePath, KEY_CREATE_SUB_KEY)) {
            return ERROR_ACCESS_DENIED;
        }
        for (bool created = false; depth < path.names.size(); ++depth) {
            current = &current->Child(path.names[depth], &created);
        }
        r = NewHandle(path, access, result);
        if (r == ERROR_SUCCESS) {
            *changed = createdAny;
            if (disposition) {
                *disposition = createdAny ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
            }
        }
        return r;
    });
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD /*reserved*/, DWORD type, const BYTE* data, DWORD size)
{
    if (!data && size != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    const std::u16string_view valueName = NameOrDefault(name);
    if (!IsStorableName(valueName)) {
        return ERROR_INVALID_PARAMETER;
    }
    return WriteKey(key, nullptr, [&](Key& target, const KeyPath& path, bool* changed) -> LONG {
        if (!Allows(path, KEY_SET_VALUE)) {
            return ERROR_ACCESS_DENIED;
        }
        target.SetValue(valueName, type, data, size);
        *changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD* /*reserved*/, DWORD* type, BYTE* data, DWORD* size)
{
    if (data && !size) {
        return ERROR_INVALID_PARAMETER;
    }
    return ReadKey(key, nullptr, [&](const Key& target, const KeyPath& path) -> LONG {
        if (!Allows(path, KEY_QUERY_VALUE)) {
            return ERROR_ACCESS_DENIED;
        }
        const Value* value = target.FindValue(NameOrDefault(name));
        if (!value) {
            return ERROR_FILE_NOT_FOUND;
        }
        if (type) {
            *type = value->type;
        }
        if (!size) {
            return ERROR_SUCCESS;
        }
        const auto needed = static_cast<DWORD>(value->data.size());
        const DWORD capacity = *size;
        *size = needed;
        if (!data) {
            return ERROR_SUCCESS;
        }
        if (capacity < needed) {
            return ERROR_MORE_DATA;
        }
        if (needed != 0) {
            std::memcpy(data, value->data.data(), needed);
        }
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name)
{
    return WriteKey(key, nullptr, [&](Key& target, const KeyPath& path, bool* changed) -> LONG {
        if (!Allows(path, KEY_SET_VALUE)) {
            return ERROR_ACCESS_DENIED;
        }
        if (!target.RemoveValue(NameOrDefault(name))) {
            return ERROR_FILE_NOT_FOUND;
        }
        *changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    if (!subKey) {
        return ERROR_INVALID_PARAMETER;
    }
    return DeleteKeyAt(key, subKey,
                       [](const Key& doomed) { return doomed.children.empty() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED; });
}

LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey)
{
    if (subKey && *subKey) {
        return DeleteKeyAt(key, subKey, [](const Key&) { return ERROR_SUCCESS; });
    }
    // Emptying the handle's own key deletes its values: the handle must allow that.
    return WriteKey(key, nullptr, [&](Key& target, const KeyPath& path, bool* changed) -> LONG {
        if (!Allows(path, KEY_SET_VALUE)) {
            return ERROR_ACCESS_DENIED;
        }
        *changed = !target.children.empty() || !target.values.empty();
        target.children.clear();
        target.values.clear();
        return ERROR_SUCCESS;
    });
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD* /*reserved*/, LPWSTR className,
                   DWORD* classLength, FILETIME* lastWrite)
{
    if (!name || !nameLength) {
        return ERROR_INVALID_PARAMETER;
    }
    return ReadKey(key, nullptr, [&](const Key& target, const KeyPath& path) -> LONG {
        if (!Allows(path, KEY_ENUMERATE_SUB_KEYS)) {
            return ERROR_ACCESS_DENIED;
        }
        if (index >= target.children.size()) {
            return ERROR_NO_MORE_ITEMS;
        }
        const std::u16string& childName = target.children[index].name;
        const auto length = static_cast<DWORD>(childName.size());
        if (*nameLength <= length) {
            *nameLength = length + 1;
            return ERROR_MORE_DATA;
        }
        std::memcpy(name, childName.data(), length * sizeof(char16_t));
        name[length] = u'\0';
        *nameLength = length;
        if (className && classLength && *classLength > 0) {
            className[0] = u'\0';
        }
        if (classLength) {
            *classLength = 0;
        }
        if (lastWrite) {
            *lastWrite = FILETIME{0, 0};
        }
        return ERROR_SUCCESS;
    });
}

LONG RegCloseKey(HKEY key)
{
    for (const RootInfo& root : kRoots) {
        if (key == PredefinedKey(root.bits)) {
            return ERROR_SUCCESS;
        }
    }
    std::lock_guard guard(Store::Instance().Mutex());
    const auto* open = reinterpret_cast<const OpenKey*>(key);
    if (!key || Handles().erase(open) == 0) {
        return ERROR_INVALID_HANDLE;
    }
    DestroyHandle(open);
    return ERROR_SUCCESS;
}

LONG CorvaneRegistryBeginBatch()
{
    return Store::Instance().BeginBatch();
}

LONG CorvaneRegistryEndBatch(BOOL commit)
{
    return Store::Instance().EndBatch(commit != FALSE);
}

DWORD CorvaneRegistryProblem(char* buffer, DWORD capacity)
{
    std::string problem;
    std::string_view text = "out of memory";
    try {
        problem = Store::Instance().Problem();
        text = problem;
    } catch (const std::bad_alloc&) {
    }
    if (buffer && capacity > 0) {
        const std::size_t n = std::min<std::size_t>(text.size(), capacity - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<DWORD>(text.size());
}

ULONGLONG CorvaneRegistryFileLoads()
{
    return Store::Instance().fileLoads.load(std::memory_order_relaxed);
}

ULONGLONG CorvaneRegistryFileWrites()
{
    return Store::Instance().fileWrites.load(std::memory_order_relaxed);
}
