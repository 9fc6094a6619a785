#include "registry_journal.h"

namespace corvane::registry {

void Journal::Reserve()
{
    if (recording_ && changes_.size() == changes_.capacity()) {
        changes_.reserve(changes_.empty() ? 16 : changes_.size() * 2);
    }
}

void Journal::Log(Change&& change) noexcept
{
    if (recording_) {
        changes_.push_back(std::move(change)); // room was reserved
    }
}

Key& Journal::Child(Key& parent, std::u16string_view name, bool* created)
{
    Reserve();
    Key& child = parent.Child(name, created);
    if (*created) {
        Change change;
        change.kind = Kind::KeyAdded;
        change.key = &parent;
        change.added = parent.children_.find(name);
        Log(std::move(change));
    }
    return child;
}

bool Journal::RemoveChild(Key& parent, std::u16string_view name)
{
    Reserve();
    Children::node_type node = parent.ExtractChild(name);
    if (node.empty()) {
        return false;
    }
    ++removals_;
    Change change;
    change.kind = Kind::KeyRemoved;
    change.key = &parent;
    change.removed = std::move(node);
    Log(std::move(change));
    return true;
}

void Journal::SetValue(Key& key, std::u16string_view name, DWORD type, const BYTE* data, std::size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    Reserve();
    Change change;
    if (Value* existing = key.FindValue(name)) {
        change.kind = Kind::ValueReplaced;
        change.index = static_cast<std::size_t>(existing - key.values_.data());
        change.value.type = existing->type;
        change.value.data = std::move(existing->data);
        existing->type = type;
        existing->data = std::move(bytes);
    } else {
        key.values_.push_back(Value{std::u16string(name), type, std::move(bytes)});
        change.kind = Kind::ValueAdded;
    }
    change.key = &key;
    Log(std::move(change));
}

bool Journal::RemoveValue(Key& key, std::u16string_view name)
{
    Value* existing = key.FindValue(name);
    if (!existing) {
        return false;
    }
    Reserve();
    Change change;
    change.kind = Kind::ValueRemoved;
    change.key = &key;
    change.index = static_cast<std::size_t>(existing - key.values_.data());
    change.value = std::move(*existing);
    key.values_.erase(key.values_.begin() + static_cast<std::ptrdiff_t>(change.index));
    Log(std::move(change));
    return true;
}

bool Journal::Clear(Key& key)
{
    if (key.children().empty() && key.values_.empty()) {
        return false;
    }
    Reserve();
    ++removals_;
    Change change;
    change.kind = Kind::Cleared;
    change.key = &key;
    key.TakeAll(&change.children, &change.values);
    if (recording_) {
        Log(std::move(change));
    }
    return true;
}

void Journal::UndoTo(std::size_t mark) noexcept
{
    // Every later change is undone first, so each key a change names is
    // back where it was when the change was made.
    if (changes_.size() > mark) {
        ++removals_;
    }
    while (changes_.size() > mark) {
        Change& change = changes_.back();
        Key& key = *change.key;
        switch (change.kind) {
        case Kind::KeyAdded:
            key.Touched();
            key.children_.erase(change.added);
            break;
        case Kind::KeyRemoved:
            key.Touched();
            key.children_.insert(std::move(change.removed));
            break;
        case Kind::ValueAdded:
            key.values_.pop_back();
            break;
        case Kind::ValueReplaced: {
            Value& value = key.values_[change.index];
            value.type = change.value.type;
            value.data = std::move(change.value.data);
            break;
        }
        case Kind::ValueRemoved:
            // The vector kept its capacity when the value left, so this
            // insertion does not allocate.
            key.values_.insert(key.values_.begin() + static_cast<std::ptrdiff_t>(change.index),
                               std::move(change.value));
            break;
        case Kind::Cleared:
            key.Touched();
            key.children_ = std::move(change.children);
            key.values_ = std::move(change.values);
            break;
        }
        changes_.pop_back();
    }
}

void Journal::Discard() noexcept
{
    changes_.clear();
}

} // namespace corvane::registry
