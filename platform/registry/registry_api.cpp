// The Reg* functions over the store: handles, paths and access rights.
#include "key_value_query.h"
#include "registry_store.h"
#include "registry_text.h"

#include <corvane/platform/alloc.h>
#include <corvane/platform/registry.h>

#include <cstring>
#include <type_traits>
#include <unordered_set>

namespace corvane::registry {
namespace {

// What a handle that is not a predefined root points at.
struct OpenKey {
    std::size_t root = 0;
    std::u16string path; // the names below the root, between backslashes
    std::size_t depth = 0;
    REGSAM access = 0;
    // The key the path led to while the store's keys generation was `generation`.
    mutable const Key* key = nullptr;
    mutable std::uint64_t generation = 0;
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

// The components of a checked sub-key path, one at a time.
class Components {
public:
    explicit Components(std::u16string_view path) : rest_(path), done_(path.empty()) {}

    bool Next(std::u16string_view* name) noexcept
    {
        if (done_) {
            return false;
        }
        const std::size_t cut = rest_.find(u'\\');
        *name = rest_.substr(0, cut);
        if (cut == std::u16string_view::npos) {
            done_ = true;
        } else {
            rest_.remove_prefix(cut + 1);
        }
        return true;
    }

private:
    std::u16string_view rest_;
    bool done_;
};

// Where a handle plus a sub-key path points: a root, the handle's names and
// the sub-key's components. It copies no name, so a lookup allocates nothing.
struct KeyPath {
    std::size_t root = 0;
    const OpenKey* open = nullptr; // the handle; null for a root
    std::u16string_view sub;       // checked components
    std::size_t subCount = 0;
    REGSAM access = 0;

    std::size_t BaseDepth() const noexcept { return open ? open->depth : 0; }
    std::size_t Depth() const noexcept { return BaseDepth() + subCount; }
};

LONG BaseOf(HKEY key, KeyPath* out)
{
    for (std::size_t i = 0; i < kRoots.size(); ++i) {
        if (key == PredefinedKey(kRoots[i].bits)) {
            *out = KeyPath{i, nullptr, {}, 0, KEY_ALL_ACCESS};
            return ERROR_SUCCESS;
        }
    }
    const auto* open = reinterpret_cast<const OpenKey*>(key);
    if (!key || Handles().count(open) == 0) {
        return ERROR_INVALID_HANDLE;
    }
    *out = KeyPath{open->root, open, {}, 0, open->access};
    return ERROR_SUCCESS;
}

bool Allows(const KeyPath& path, REGSAM right)
{
    return (path.access & (right | MAXIMUM_ALLOWED)) != 0;
}

// Checks `subKey` and makes it the path's sub-key part: an empty component
// is a bad path name; an over-long or unusable name, or more levels than a
// key may lie below its root, an invalid parameter.
LONG SetSubKey(LPCWSTR subKey, KeyPath* path)
{
    path->sub = {};
    path->subCount = 0;
    if (!subKey || !*subKey) {
        return ERROR_SUCCESS;
    }
    const std::u16string_view text(subKey);
    Components components(text);
    std::size_t count = 0;
    for (std::u16string_view name; components.Next(&name);) {
        if (name.empty()) {
            return ERROR_BAD_PATHNAME;
        }
        if (name.size() > kMaxKeyNameLength || !IsStorableName(name) || path->BaseDepth() + ++count > kMaxKeyDepth) {
            return ERROR_INVALID_PARAMETER;
        }
    }
    path->sub = text;
    path->subCount = count;
    return ERROR_SUCCESS;
}

// Calls fn(name) for the first `levels` names of the path, the handle's
// first; fn answering false stops the walk.
template <typename Fn> void ForEachName(const KeyPath& path, std::size_t levels, Fn&& fn)
{
    std::size_t depth = 0;
    if (path.open) {
        Components base(path.open->path);
        for (std::u16string_view name; base.Next(&name);) {
            if (depth++ == levels || !fn(name)) {
                return;
            }
        }
    }
    Components components(path.sub);
    for (std::u16string_view name; depth < levels && components.Next(&name); ++depth) {
        if (!fn(name)) {
            return;
        }
    }
}

// The key of the path's first `levels` names, looked up from its root.
template <typename TreeT> auto Walk(TreeT& tree, const KeyPath& path, std::size_t levels) -> decltype(&tree.roots[0])
{
    auto* key = &tree.roots[path.root];
    ForEachName(path, levels, [&](std::u16string_view name) { return (key = key->FindChild(name)) != nullptr; });
    return key;
}

// The key the handle names. The handle remembers it for as long as no key
// has left the tree since: calls on one handle, which registration makes
// many of, walk its path once.
template <typename TreeT> auto HandleKey(TreeT& tree, const KeyPath& path) -> decltype(&tree.roots[0])
{
    using KeyT = std::remove_pointer_t<decltype(&tree.roots[0])>;
    if (!path.open) {
        return &tree.roots[path.root];
    }
    const std::uint64_t generation = Store::Instance().KeysGeneration();
    if (!path.open->key || path.open->generation != generation) {
        path.open->key = Walk(tree, path, path.BaseDepth());
        path.open->generation = generation;
    }
    // The store's tree itself is not const; reads only see it so.
    return const_cast<KeyT*>(path.open->key);
}

// The key of the path's first `levels` names.
template <typename TreeT> auto Find(TreeT& tree, const KeyPath& path, std::size_t levels) -> decltype(&tree.roots[0])
{
    if (levels < path.BaseDepth()) {
        return Walk(tree, path, levels);
    }
    auto* key = HandleKey(tree, path);
    Components components(path.sub);
    std::u16string_view name;
    for (std::size_t depth = path.BaseDepth(); key && depth < levels && components.Next(&name); ++depth) {
        key = key->FindChild(name);
    }
    return key;
}

// The name of the path's last level.
std::u16string_view LastName(const KeyPath& path)
{
    if (path.subCount == 0) {
        const std::u16string_view base = path.open->path;
        return base.substr(base.rfind(u'\\') + 1);
    }
    const std::size_t cut = path.sub.rfind(u'\\');
    return cut == std::u16string_view::npos ? path.sub : path.sub.substr(cut + 1);
}

// The key of `path`, distinguishing a vanished handle key (ERROR_KEY_DELETED)
// from a missing sub-key (ERROR_FILE_NOT_FOUND).
template <typename TreeT> LONG Locate(TreeT& tree, const KeyPath& path, decltype(&tree.roots[0])* out)
{
    auto* handleKey = Find(tree, path, path.BaseDepth());
    if (!handleKey) {
        return ERROR_KEY_DELETED;
    }
    auto* key = handleKey;
    Components components(path.sub);
    for (std::u16string_view name; key && components.Next(&name);) {
        key = key->FindChild(name);
    }
    *out = key;
    return key ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// Handles come from the platform allocator, so fault injection reaches them
// and a handle never closed shows as a live allocation.
LONG NewHandle(const KeyPath& path, REGSAM access, const Key& key, HKEY* result)
{
    void* memory = CorvaneAlloc(sizeof(OpenKey));
    if (!memory) {
        return ERROR_OUTOFMEMORY;
    }
    auto* open = new (memory) OpenKey;
    try {
        open->root = path.root;
        open->access = access;
        open->key = &key;
        open->generation = Store::Instance().KeysGeneration();
        // The sub-key's checked components joined to the handle's names.
        const std::u16string_view base = path.open ? std::u16string_view(path.open->path) : std::u16string_view();
        open->path.reserve(base.size() + 1 + path.sub.size());
        open->path.append(base);
        if (!base.empty() && !path.sub.empty()) {
            open->path.push_back(u'\\');
        }
        open->path.append(path.sub);
        open->depth = path.Depth();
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

// No value has a longer name; one that is longer is a caller's mistake.
bool TooLongValueName(LPCWSTR name) noexcept
{
    return NameOrDefault(name).size() > kMaxValueNameLength;
}

// RegQueryValueExW of `name` on `target`, once the arguments and the
// handle's rights are checked.
LONG QueryValue(const Key& target, LPCWSTR name, DWORD* type, BYTE* data, DWORD* size)
{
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
}

// The key that `key` + `subKey` name in `tree`, and its path.
template <typename TreeT, typename KeyT>
LONG LocateKey(TreeT& tree, HKEY key, LPCWSTR subKey, KeyPath* path, KeyT** found)
{
    LONG r = BaseOf(key, path);
    if (r == ERROR_SUCCESS) {
        r = SetSubKey(subKey, path);
    }
    return r == ERROR_SUCCESS ? Locate(tree, *path, found) : r;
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

// Runs fn(key, path, journal, changed) on the key that `key` + `subKey`
// name, for writing.
template <typename Fn> LONG WriteKey(HKEY key, LPCWSTR subKey, Fn&& fn)
{
    return Store::Instance().Write([&](Tree& tree, Journal& journal, bool* changed) -> LONG {
        KeyPath path;
        Key* found = nullptr;
        const LONG r = LocateKey(tree, key, subKey, &path, &found);
        return r == ERROR_SUCCESS ? fn(*found, path, journal, changed) : r;
    });
}

// Removes the key that `key` + `subKey` name from its parent, when `allowed` agrees.
template <typename Check> LONG DeleteKeyAt(HKEY key, LPCWSTR subKey, Check&& allowed)
{
    return Store::Instance().Write([&](Tree& tree, Journal& journal, bool* changed) -> LONG {
        KeyPath path;
        Key* found = nullptr;
        LONG r = LocateKey(tree, key, subKey, &path, &found);
        if (r != ERROR_SUCCESS) {
            return r;
        }
        if (path.Depth() == 0) {
            return ERROR_ACCESS_DENIED;
        }
        r = allowed(*found);
        if (r != ERROR_SUCCESS) {
            return r;
        }
        journal.RemoveChild(*Find(tree, path, path.Depth() - 1), LastName(path));
        *changed = true;
        return ERROR_SUCCESS;
    });
}

} // namespace

LONG QueryKeyValue(HKEY key, LPCWSTR subKey, LPCWSTR name, DWORD* type, BYTE* data, DWORD* size) noexcept
{
    // The arguments of the query are looked at once the key is found, as
    // they would be after the open; the handle the open would make allows
    // KEY_QUERY_VALUE.
    return ReadKey(key, subKey, [&](const Key& target, const KeyPath&) -> LONG {
        if ((data && !size) || TooLongValueName(name)) {
            return ERROR_INVALID_PARAMETER;
        }
        return QueryValue(target, name, type, data, size);
    });
}

} // namespace corvane::registry

using namespace corvane::registry;

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD /*options*/, REGSAM access, HKEY* result)
{
    if (!result) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    return ReadKey(key, subKey,
                   [&](const Key& found, const KeyPath& path) { return NewHandle(path, access, found, result); });
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD /*reserved*/, LPWSTR /*className*/, DWORD /*options*/,
                     REGSAM access, SECURITY_ATTRIBUTES* /*security*/, HKEY* result, DWORD* disposition)
{
    if (!result || !subKey) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    return WriteKey(key, nullptr, [&](Key& base, const KeyPath& basePath, Journal& journal, bool* changed) -> LONG {
        KeyPath path = basePath;
        const LONG r = SetSubKey(subKey, &path);
        if (r != ERROR_SUCCESS) {
            return r;
        }
        // Walk what exists; refuse before creating anything the handle may not create.
        Key* current = &base;
        Components components(path.sub);
        std::u16string_view name;
        bool missing = false;
        while (components.Next(&name)) {
            Key* next = current->FindChild(name);
            if (!next) {
                missing = true;
                break;
            }
            current = next;
        }
        if (missing && !Allows(basePath, KEY_CREATE_SUB_KEY)) {
            return ERROR_ACCESS_DENIED;
        }
        if (missing) {
            bool created = false;
            do {
                current = &journal.Child(*current, name, &created);
            } while (components.Next(&name));
            *changed = true;
        }
        const LONG made = NewHandle(path, access, *current, result);
        if (made == ERROR_SUCCESS && disposition) {
            *disposition = missing ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        }
        return made;
    });
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD /*reserved*/, DWORD type, const BYTE* data, DWORD size)
{
    if (!data && size != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    const std::u16string_view valueName = NameOrDefault(name);
    if (TooLongValueName(name) || !IsStorableName(valueName)) {
        return ERROR_INVALID_PARAMETER;
    }
    return WriteKey(key, nullptr, [&](Key& target, const KeyPath& path, Journal& journal, bool* changed) -> LONG {
        if (!Allows(path, KEY_SET_VALUE)) {
            return ERROR_ACCESS_DENIED;
        }
        journal.SetValue(target, valueName, type, data, size);
        *changed = true;
        return ERROR_SUCCESS;
    });
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD* /*reserved*/, DWORD* type, BYTE* data, DWORD* size)
{
    if ((data && !size) || TooLongValueName(name)) {
        return ERROR_INVALID_PARAMETER;
    }
    return ReadKey(key, nullptr, [&](const Key& target, const KeyPath& path) -> LONG {
        return Allows(path, KEY_QUERY_VALUE) ? QueryValue(target, name, type, data, size) : ERROR_ACCESS_DENIED;
    });
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name)
{
    if (TooLongValueName(name)) {
        return ERROR_INVALID_PARAMETER;
    }
    return WriteKey(key, nullptr, [&](Key& target, const KeyPath& path, Journal& journal, bool* changed) -> LONG {
        if (!Allows(path, KEY_SET_VALUE)) {
            return ERROR_ACCESS_DENIED;
        }
        if (!journal.RemoveValue(target, NameOrDefault(name))) {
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
    return DeleteKeyAt(
        key, subKey, [](const Key& doomed) { return doomed.children().empty() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED; });
}

LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey)
{
    if (subKey && *subKey) {
        return DeleteKeyAt(key, subKey, [](const Key&) { return ERROR_SUCCESS; });
    }
    // Emptying the handle's own key deletes its values: the handle must allow that.
    return WriteKey(key, nullptr, [&](Key& target, const KeyPath& path, Journal& journal, bool* changed) -> LONG {
        if (!Allows(path, KEY_SET_VALUE)) {
            return ERROR_ACCESS_DENIED;
        }
        *changed = journal.Clear(target);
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
        const std::u16string* found = target.ChildName(index);
        if (!found) {
            return ERROR_NO_MORE_ITEMS;
        }
        const std::u16string& childName = *found;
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
