// The changes a batch makes to the tree, each with what it replaced, so that
// a nested batch rolls back by undoing its own changes in reverse order
// instead of keeping a copy of the whole tree. Removed keys and values are
// moved into the log, never copied; undoing allocates nothing.
#pragma once

#include "registry_tree.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane::registry {

class Journal {
public:
    // Changes to the tree; each is logged while recording. May throw
    // std::bad_alloc, and then nothing changed.
    Key& Child(Key& parent, std::u16string_view name, bool* created);
    bool RemoveChild(Key& parent, std::u16string_view name);
    void SetValue(Key& key, std::u16string_view name, DWORD type, const BYTE* data, std::size_t size);
    bool RemoveValue(Key& key, std::u16string_view name);
    // Removes every sub-key and value of `key`; false when it had none.
    bool Clear(Key& key);

    void Record(bool on) noexcept { recording_ = on; }
    std::size_t Mark() const noexcept { return changes_.size(); }
    // Undoes the changes logged since `mark`, latest first.
    void UndoTo(std::size_t mark) noexcept;
    void Discard() noexcept;
    // Counts the changes that took keys out of the tree or undid added ones.
    std::uint64_t Removals() const noexcept { return removals_; }

private:
    enum class Kind { KeyAdded, KeyRemoved, ValueAdded, ValueReplaced, ValueRemoved, Cleared };

    struct Change {
        Kind kind = Kind::KeyAdded;
        Key* key = nullptr; // the key changed; the parent for a key added or removed
        Children::iterator added;
        Children::node_type removed;
        std::size_t index = 0;
        Value value;
        Children children;
        std::vector<Value> values;
    };

    // Room for one more change, so that logging a change made cannot fail.
    void Reserve();
    void Log(Change&& change) noexcept;

    std::vector<Change> changes_;
    bool recording_ = false;
    std::uint64_t removals_ = 0;
};

} // namespace corvane::registry
