#include "platform/typelib/checked_libraries.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <new>

namespace corvane::detail {
namespace {

// A process loads the libraries of a few files.
constexpr std::size_t kKept = 8;

struct CheckedLibrary {
    FileVersion version;
    FileRange range;
};

struct CheckedList {
    std::mutex mutex;
    // The first `count` are in use, the most recently used first.
    std::array<CheckedLibrary, kKept> libraries{};
    std::size_t count = 0;

    CheckedLibrary* Find(const FileVersion& version) noexcept
    {
        const auto end = libraries.begin() + static_cast<std::ptrdiff_t>(count);
        const auto found = std::find_if(libraries.begin(), end,
                                        [&](const CheckedLibrary& library) { return library.version == version; });
        if (found == end) {
            return nullptr;
        }
        std::rotate(libraries.begin(), found, found + 1);
        return &libraries.front();
    }
};

CheckedList& Checked() noexcept
{
    // Never destroyed: loads may run while the process exits. Built in
    // static storage, so making it cannot fail.
    alignas(CheckedList) static unsigned char storage[sizeof(CheckedList)];
    static auto* list = new (storage) CheckedList;
    return *list;
}

} // namespace

bool FindCheckedLibrary(const FileVersion& version, FileRange& range) noexcept
{
    CheckedList& list = Checked();
    const std::lock_guard guard(list.mutex);
    const CheckedLibrary* library = list.Find(version);
    if (library == nullptr) {
        return false;
    }
    range = library->range;
    return true;
}

void NoteCheckedLibrary(const FileVersion& version, const FileRange& range) noexcept
{
    CheckedList& list = Checked();
    const std::lock_guard guard(list.mutex);
    CheckedLibrary* library = list.Find(version);
    if (library == nullptr) {
        // A new one takes the place of the oldest.
        list.count = std::min(list.count + 1, kKept);
        std::rotate(list.libraries.begin(), list.libraries.begin() + static_cast<std::ptrdiff_t>(list.count - 1),
                    list.libraries.begin() + static_cast<std::ptrdiff_t>(list.count));
        library = &list.libraries.front();
        library->version = version;
    }
    library->range = range;
}

} // namespace corvane::detail
