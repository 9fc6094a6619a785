// The CLSID index of a class table, made by the compiler: rows found through
// a hash of their CLSID (open addressing, at most half full), each slot with
// a copy of its row's CLSID, so that DllGetClassObject meets its row at the
// first or second slot it reads. Being constant, it costs the module's load
// neither a constructor nor a written page.
#pragma once

#include <corvane/platform/types.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace corvane::server {

// A table with more rows is searched row by row.
inline constexpr std::size_t kIndexedRows = 128;
inline constexpr int kIndexBits = 8;
inline constexpr std::size_t kIndexSlots = std::size_t{1} << kIndexBits;
static_assert(kIndexSlots >= 2 * kIndexedRows);

struct IndexSlot {
    CLSID clsid;
    // The row number + 1; 0 for an empty slot.
    std::uint8_t row;
};
static_assert(kIndexedRows < 256, "a slot holds a row number + 1 in one byte");

struct ClassIndex {
    std::array<IndexSlot, kIndexSlots> slots{};
    // False when the table has too many rows to be indexed.
    bool indexed = false;

    static constexpr std::size_t NextSlot(std::size_t slot) noexcept { return (slot + 1) % kIndexSlots; }
    static constexpr std::size_t FirstSlot(REFCLSID clsid) noexcept
    {
        return corvane::detail::GuidSlot<kIndexBits>(clsid);
    }
};

// The index of `rows` (a range of rows with an `identity` naming a CLSID).
template <typename Rows> constexpr ClassIndex MakeClassIndex(const Rows& rows) noexcept
{
    ClassIndex index;
    if (std::size(rows) > kIndexedRows) {
        return index;
    }
    std::uint8_t number = 0;
    for (const auto& row : rows) {
        ++number;
        std::size_t slot = ClassIndex::FirstSlot(row.identity->clsid);
        while (index.slots[slot].row != 0) {
            slot = ClassIndex::NextSlot(slot);
        }
        index.slots[slot] = IndexSlot{row.identity->clsid, number};
    }
    index.indexed = true;
    return index;
}

} // namespace corvane::server
