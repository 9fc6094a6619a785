// The roots' answers to the extra queries of the base interface: the
// caller's value stands (E_FAIL for a null pointer), and the last query is
// not implemented. Both roots take them from here; a class that answers one
// of them overrides it.
#pragma once

#include "core/object/record_copies.h"

namespace corvane::core {

template <typename Base> class WithExtraQueries : public Base {
public:
    HRESULT QueryExtraA(void* answer) noexcept override { return LeaveAnswerStanding(answer); }
    HRESULT QueryExtraB(void* answer) noexcept override { return LeaveAnswerStanding(answer); }
    HRESULT QueryExtraC(void* answer) noexcept override { return LeaveAnswerStanding(answer); }
    HRESULT QueryExtraD(LONG, void* answer) noexcept override { return LeaveAnswerStanding(answer); }
    HRESULT QueryExtraE(LONG, void* answer) noexcept override { return LeaveAnswerStanding(answer); }
    HRESULT QueryExtraF(LONG* answer) noexcept override { return LeaveAnswerStanding(answer); }
    HRESULT QueryExtraG(void* answer) noexcept override { return LeaveAnswerStanding(answer); }
    HRESULT QueryExtraH(void*, void*, void*) noexcept override { return E_NOTIMPL; }

protected:
    WithExtraQueries() noexcept = default;
    ~WithExtraQueries() = default;
};

} // namespace corvane::core
