#include "environment_watch.h"

#include <cstring>
#include <unistd.h>

namespace corvane::detail {

void EnvironmentWatch::Capture(const std::array<std::string_view, kMaxNames>& names) noexcept
{
    captured_ = false;
    entries_ = environ;
    count_ = 0;
    slotCount_ = 0;
    for (char** entry = entries_; entry && *entry; ++entry, ++count_) {
        for (std::string_view name : names) {
            if (!name.empty() && std::strncmp(*entry, name.data(), name.size()) == 0 && (*entry)[name.size()] == '=') {
                if (slotCount_ == slots_.size()) {
                    // Too odd an environment to watch: always report a change.
                    return;
                }
                slots_[slotCount_++] = Slot{count_, *entry};
            }
        }
    }
    last_ = count_ > 0 ? entries_[count_ - 1] : nullptr;
    captured_ = true;
}

bool EnvironmentWatch::Unchanged() const noexcept
{
    if (!captured_ || environ != entries_) {
        return false;
    }
    if (!entries_) {
        return true;
    }
    // An entry appended, or one removed and the rest moved down.
    if (entries_[count_] != nullptr || (count_ > 0 && entries_[count_ - 1] != last_)) {
        return false;
    }
    for (std::size_t i = 0; i < slotCount_; ++i) {
        if (entries_[slots_[i].index] != slots_[i].entry) {
            return false;
        }
    }
    return true;
}

} // namespace corvane::detail
