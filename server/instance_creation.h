// Creation of property objects for a class object: plain, or contained in
// an aggregate whose controlling object is the caller's.
#pragma once

#include "server/class_table.h"

namespace corvane::server {

// The create function of a class: a plain instance answering `iid` when
// `outer` is null, else an aggregated one (`iid` is then IID_IUnknown and
// `*out` receives the aggregate's own unknown).
HRESULT CreateClassInstance(const ClassRow& row, IUnknown* outer, REFIID iid, void** out) noexcept;

// A constructed object of the row's class with its marker interface set, at
// reference count 0; null when its allocation or that of a record field
// failed (a half-built object is destroyed again).
core::PropertyObject* ConstructInstance(const ClassRow& row) noexcept;

} // namespace corvane::server
