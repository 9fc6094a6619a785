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
            // Most entries differ from every name in their first letter.
            if (!name.empty() && (*entry)[0] == name[0] && std::strncmp(*entry, name.data(), name.size()) == 0 &&
                (*entry)[name.size()] == '=') {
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

} // namespace corvane::detail
