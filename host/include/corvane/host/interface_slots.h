// Helpers for declaring host interfaces slot by slot.
#pragma once

#include <corvane/platform/hresult_codes.h>

// clang-format off
// A vtable slot that the host numbers but the library never calls. It exists
// so that the slots after it keep their numbers; an implementation need not
// override it.
#define CORVANE_UNUSED_SLOT(n) \
    virtual HRESULT UnusedSlot##n() { return E_NOTIMPL; }

// CORVANE_UNUSED_SLOTS(3, 4, 5): one placeholder per slot number (up to 16).
#define CORVANE_UNUSED_SLOTS(...) \
    CORVANE_SLOTS_PICK(__VA_ARGS__, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1)(__VA_ARGS__)
#define CORVANE_SLOTS_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, n, ...) \
    CORVANE_SLOTS_##n
#define CORVANE_SLOTS_1(a) CORVANE_UNUSED_SLOT(a)
#define CORVANE_SLOTS_2(a, ...) CORVANE_UNUSED_SLOT(a) CORVANE_SLOTS_1(__VA_ARGS__)
#define CORVANE_SLOTS_3(a, ...) CORVANE_UNUSED_SLOT(a) CORVANE_SLOTS_2(__VA_ARGS__)
#define CORVANE_SLOTS_4(a, ...) CORVANE_UNUSED_SLOT(a) CORVANE_SLOTS_3(__VA_ARGS__)
#define CORVANE_SLOTS_5(a, ...) CORVANE_UNUSED_SLOT(a) CORVANE_SLOTS_4(__VA_ARGS__)
#define CORVANE_SLOTS_6(a, ...) CORVANE_UNUSED_SLOT(a) CORVANE_SLOTS_5(__VA_ARGS__)
#define CORVANE_SLOTS_7(a, ...) CORVANE_UNUSED_SLOT(a) CORVANE_SLOTS_6(__VA_ARGS__)
#define CORVANE_SLOTS_8(a, ...) CORVANE_UNUSED_SLOT(a) CORVANE_SLOTS_7(__VA_ARGS__)
#define CORVANE_SLOTS_9(a, ...) CORVANE_UNUSED_SLOT(a) CORVANE_SLOTS_8(__VA_ARGS__)
#define CORVANE_SLOTS_10(a, ...) CORVANE_UNUSED_SLOT(a) CORVANE_SLOTS_9(__VA_ARGS__)
#define CORVANE_SLOTS_11(a, ...) CORVANE_UNUSED_SLOT(a) CORVANE_SLOTS_10(__VA_ARGS__)
#define CORVANE_SLOTS_12(a, ...) CORVANE_UNUSED_SLOT(a) CORVANE_SLOTS_11(__VA_ARGS__)
#define CORVANE_SLOTS_13(a, ...) CORVANE_UNUSED_SLOT(a) CORVANE_SLOTS_12(__VA_ARGS__)
#define CORVANE_SLOTS_14(a, ...) CORVANE_UNUSED_SLOT(a) CORVANE_SLOTS_13(__VA_ARGS__)
#define CORVANE_SLOTS_15(a, ...) CORVANE_UNUSED_SLOT(a) CORVANE_SLOTS_14(__VA_ARGS__)
#define CORVANE_SLOTS_16(a, ...) CORVANE_UNUSED_SLOT(a) CORVANE_SLOTS_15(__VA_ARGS__)
// clang-format on
