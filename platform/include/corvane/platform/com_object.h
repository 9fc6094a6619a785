// How a COM object is made: one template over the implementing class and
// the interfaces it serves. It gives the object platform-allocator memory
// (so fault injection reaches every creation), an atomic reference count and
// a QueryInterface generated from the interface list.
//
//     class Thing final : public ComObject<Thing, IThing, IOther> { ... };
//     Thing* thing = new (std::nothrow) Thing();   // count 0
//     thing->InternalQueryFirstReference(iid, &out);  // count 1, or destroy it
//
// QueryInterface answers IUnknown with the first interface of the list (the
// object's identity, the same pointer for every request), then searches the
// list in the order given; an interface that names a `Parent` interface
// answers the parent's identifier as well. The implementing class may shadow
// these hooks (public, or private with the template as a friend):
//
//   void* FindInterfaceFirst(REFIID)        searched before the list; null if none
//   HRESULT QueryInterfaceAfterList(REFIID, void**)
//                                           asked when the list has no entry
//   auto LockReferenceCount()               held around each count change
//   void CountRaisedTo(ULONG)               the new count after AddRef, and
//   void CountLoweredTo(ULONG)              after Release, under that lock
//                                           (with no lock, only for an object
//                                           its owner keeps)
//   auto TakeModuleLock()                   moved out of the object before its
//                                           final destruction and released only
//                                           after its memory is freed
//   static constexpr bool kReleaseDestroys  false (public) for an object its
//                                           owner keeps and destroys; see
//                                           OwnedComObject
//
// Unless that hook says otherwise, the last Release destroys the object (through its virtual destructor when
// the implementing class has one) and frees its memory; the module lock
// taken out of it goes last, so that no code of the object's module runs
// after the module may be unloaded but the return to the caller.
#pragma once

#include <corvane/platform/alloc.h>
#include <corvane/platform/unknown.h>

#include <atomic>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace corvane {

namespace detail {

// True when interface I (or one of its named parents) has identifier `iid`.
template <typename I> constexpr bool InterfaceAnswers(REFIID iid) noexcept
{
    if (IsEqualIID(iid, I::Iid)) {
        return true;
    }
    if constexpr (requires { typename I::Parent; }) {
        return InterfaceAnswers<typename I::Parent>(iid);
    } else {
        return false;
    }
}

// An interface must declare an identifier of its own, not inherit IUnknown's.
template <typename I> constexpr bool HasOwnIid() noexcept
{
    return std::is_same_v<I, IUnknown> || !IsEqualIID(I::Iid, IUnknown::Iid);
}

template <typename First, typename...> struct FirstOf {
    using type = First;
};

struct NoCountLock {};
struct NoModuleLock {};

} // namespace detail

// The interface pointer of `self` for `iid` among `Interfaces`, in list
// order, without AddRef; null when none answers it.
template <typename... Interfaces, typename Self> void* FindListedInterface(Self* self, REFIID iid) noexcept
{
    void* found = nullptr;
    // Left to right, stopping at the first match.
    static_cast<void>(
        ((detail::InterfaceAnswers<Interfaces>(iid) ? (found = static_cast<Interfaces*>(self), true) : false) || ...));
    return found;
}

template <typename Derived, typename... Interfaces> class ComObject : public Interfaces... {
    static_assert(sizeof...(Interfaces) > 0, "a COM object serves at least one interface");
    static_assert((detail::HasOwnIid<Interfaces>() && ...), "every interface declares its own Iid");
    using Primary = typename detail::FirstOf<Interfaces...>::type;

public:
    // Objects are created only with `new (std::nothrow)`.
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CorvaneAlloc(size); }
    static void* operator new(std::size_t size) = delete;
    static void operator delete(void* block) noexcept { CorvaneFree(block); }
    static void operator delete(void* block, const std::nothrow_t&) noexcept { CorvaneFree(block); }

    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) noexcept override { return InternalQueryInterface(iid, out); }
    ULONG AddRef() noexcept override { return InternalAddRef(); }
    ULONG Release() noexcept override { return InternalRelease(); }

    // The object's own interface list and count, whatever the IUnknown
    // methods above are made to do.
    HRESULT InternalQueryInterface(REFIID iid, void** out) noexcept
    {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        void* found = FindOwnInterface(iid);
        if (found == nullptr) {
            return Self()->QueryInterfaceAfterList(iid, out);
        }
        // Counted as the interface counts: on the controlling object of an aggregate.
        Identity()->AddRef();
        *out = found;
        return S_OK;
    }
    // For the code that made the object (count 0, held by nobody else, not
    // aggregated): hands out its first reference as the interface for `iid`.
    // The count is stored, not incremented, since no other thread can reach
    // the object before `*out` is published, and whatever publishes it
    // orders this store before. An interface only QueryInterfaceAfterList
    // knows is asked for as any other.
    HRESULT InternalQueryFirstReference(REFIID iid, void** out) noexcept
    {
        void* found = out != nullptr ? FindOwnInterface(iid) : nullptr;
        if (found == nullptr) {
            return InternalQueryInterface(iid, out);
        }
        [[maybe_unused]] const auto guard = Self()->LockReferenceCount();
        references_.store(1, std::memory_order_relaxed);
        Self()->CountRaisedTo(1);
        *out = found;
        return S_OK;
    }
    ULONG InternalAddRef() noexcept
    {
        [[maybe_unused]] const auto guard = Self()->LockReferenceCount();
        const ULONG count = references_.fetch_add(1, std::memory_order_relaxed) + 1;
        Self()->CountRaisedTo(count);
        return count;
    }
    ULONG InternalRelease() noexcept
    {
        if constexpr (ReleasedWithoutCountLock()) {
            static_assert(std::is_same_v<decltype(&Derived::CountLoweredTo), void (ComObject::*)(ULONG) noexcept>,
                          "a hook for a lowered count needs a count lock, or an owner that keeps the object");
            // The caller holds a reference, so a count of 1 means it holds
            // the only one: no other thread can AddRef or Release any more,
            // and the object is destroyed without a read-modify-write. The
            // acquire pairs with the acq_rel decrement of every other
            // thread's last Release, so all their use of the object happens
            // before its destruction.
            if (references_.load(std::memory_order_acquire) == 1) {
                Destroy(Self());
                return 0;
            }
        }
        ULONG count = 0;
        {
            [[maybe_unused]] const auto guard = Self()->LockReferenceCount();
            count = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
            // Once the count has dropped, only a count lock or an owner
            // keeps the object for this thread: without them, another
            // thread's last Release may already have destroyed it.
            if constexpr (!ReleasedWithoutCountLock()) {
                Self()->CountLoweredTo(count);
            }
        }
        if constexpr (Derived::kReleaseDestroys) {
            if (count == 0) {
                Destroy(Self());
            }
        }
        return count;
    }

    // References taken and not yet released.
    ULONG ReferenceCount() const noexcept { return references_.load(std::memory_order_relaxed); }

    // The pointer that answers IUnknown: the same for every request.
    IUnknown* Identity() noexcept { return static_cast<Primary*>(this); }

protected:
    ComObject() noexcept = default;
    ~ComObject() = default;

    // Default hooks; the implementing class shadows those it needs.
    void* FindInterfaceFirst(REFIID) noexcept { return nullptr; }
    HRESULT QueryInterfaceAfterList(REFIID, void**) noexcept { return E_NOINTERFACE; }
    detail::NoCountLock LockReferenceCount() noexcept { return {}; }
    void CountRaisedTo(ULONG) noexcept {}
    void CountLoweredTo(ULONG) noexcept {}
    detail::NoModuleLock TakeModuleLock() noexcept { return {}; }

public:
    static constexpr bool kReleaseDestroys = true;

private:
    Derived* Self() noexcept { return static_cast<Derived*>(this); }

    // The interface pointer for `iid` without AddRef: identity, the class's
    // first hook, then the list; null when none of them answers it.
    void* FindOwnInterface(REFIID iid) noexcept
    {
        void* found = IsEqualIID(iid, IID_IUnknown) ? Identity() : Self()->FindInterfaceFirst(iid);
        return found != nullptr ? found : FindListedInterface<Interfaces...>(this, iid);
    }

    // An object that Release destroys and that has no count lock. Its last
    // Release may skip the decrement (an owned object's count must show a
    // Release too many, and a count lock may guard a way to the object that
    // holds no reference). Nothing keeps it for a Release past its
    // decrement, so it has no hook for a lowered count.
    static constexpr bool ReleasedWithoutCountLock() noexcept
    {
        return Derived::kReleaseDestroys &&
               std::is_same_v<decltype(std::declval<Derived&>().LockReferenceCount()), detail::NoCountLock>;
    }

    static void Destroy(Derived* self) noexcept
    {
        // Destroyed last, after the memory is freed.
        [[maybe_unused]] const auto moduleLock = self->TakeModuleLock();
        delete self;
    }

    std::atomic<ULONG> references_{0};
};

// A COM object that can be contained in an aggregate: while a controlling
// object is set, the IUnknown methods of every interface go to it, and a
// request it refuses falls back to the object's own list (unless the
// controlling object is this object itself, which would only repeat it).
// The aggregate's inner unknown uses the Internal methods.
template <typename Derived, typename... Interfaces>
class AggregatableComObject : public ComObject<Derived, Interfaces...> {
    using Base = ComObject<Derived, Interfaces...>;

public:
    HRESULT QueryInterface(REFIID iid, void** out) noexcept override
    {
        if (outer_ == nullptr) {
            return Base::InternalQueryInterface(iid, out);
        }
        HRESULT hr = outer_->QueryInterface(iid, out);
        if (Failed(hr) && outer_ != Base::Identity()) {
            hr = Base::InternalQueryInterface(iid, out);
        }
        return hr;
    }
    ULONG AddRef() noexcept override { return outer_ != nullptr ? outer_->AddRef() : Base::InternalAddRef(); }
    ULONG Release() noexcept override { return outer_ != nullptr ? outer_->Release() : Base::InternalRelease(); }

    // The controlling object of an aggregate (not counted; null for a plain object).
    void SetControllingUnknown(IUnknown* outer) noexcept { outer_ = outer; }

protected:
    AggregatableComObject() noexcept = default;
    ~AggregatableComObject() = default;

private:
    IUnknown* outer_ = nullptr;
};

// A COM object whose owner keeps it (as a member, in a container, on the
// stack): Release only counts, and the object is made and destroyed as any
// C++ object, so that its owner can read the count once the references it
// handed out should all be back (negative after too many Releases).
template <typename Derived, typename... Interfaces> class OwnedComObject : public ComObject<Derived, Interfaces...> {
public:
    static constexpr bool kReleaseDestroys = false;

    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* block) noexcept { ::operator delete(block); }

    LONG References() const noexcept { return static_cast<LONG>(this->ReferenceCount()); }

protected:
    OwnedComObject() noexcept = default;
    ~OwnedComObject() = default;
};

// A class made with ComObject that serves further interfaces: their
// IUnknown methods are those of `Base`, which finds them through
// `FindAddedInterface`.
template <typename Base, typename... Added> class WithInterfaces : public Base, public Added... {
    static_assert((detail::HasOwnIid<Added>() && ...), "every interface declares its own Iid");

public:
    HRESULT QueryInterface(REFIID iid, void** out) noexcept override { return Base::QueryInterface(iid, out); }
    ULONG AddRef() noexcept override { return Base::AddRef(); }
    ULONG Release() noexcept override { return Base::Release(); }

protected:
    WithInterfaces() noexcept = default;

    // The added interface for `iid`, without AddRef; null when none answers it.
    void* FindAddedInterface(REFIID iid) noexcept { return FindListedInterface<Added...>(this, iid); }
};

} // namespace corvane
