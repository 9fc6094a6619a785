// Tells whether some environment variables may have changed since they were
// captured, without reading the environment: setenv, putenv and unsetenv
// either replace the entry of the variable they set, append an entry, close
// the gap of a removed one or move the whole array, and each of these shows
// in the few pointers kept here.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <unistd.h>

namespace corvane::detail {

class EnvironmentWatch {
public:
    static constexpr std::size_t kMaxNames = 4;

    // Captures the environment's state for `names` (at most kMaxNames).
    void Capture(const std::array<std::string_view, kMaxNames>& names) noexcept;
    // False when any of the captured variables may have been set, changed or
    // removed since; also false before the first capture. Inline: every
    // activation asks.
    bool Unchanged() const noexcept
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

private:
    struct Slot {
        std::size_t index;
        const char* entry;
    };
    char** entries_ = nullptr;
    bool captured_ = false;
    std::size_t count_ = 0;
    const char* last_ = nullptr;
    // Room for a variable listed twice in the environment.
    std::array<Slot, 2 * kMaxNames> slots_{};
    std::size_t slotCount_ = 0;
};

} // namespace corvane::detail
