// Building blocks of the fake host: COM objects made of separately counted
// interfaces, and the log of every call and query they receive.
#pragma once

#include <corvane/platform/unknown.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace corvane::test {

// What the fake host was asked, in order.
class CallLog {
public:
    void RecordCall(std::string call) { calls_.push_back(std::move(call)); }
    void RecordQuery(std::string query) { queries_.push_back(std::move(query)); }
    // Method calls, as "Name(arg, arg)".
    const std::vector<std::string>& Calls() const noexcept { return calls_; }
    // QueryInterface requests, as "Object:Interface", answered or not.
    const std::vector<std::string>& Queries() const noexcept { return queries_; }
    void Clear()
    {
        calls_.clear();
        queries_.clear();
    }

private:
    std::vector<std::string> calls_;
    std::vector<std::string> queries_;
};

class FakeObject;

// One interface of a fake object with a reference count of its own. The
// fake object owns it; Release never destroys anything, so a test can read
// the count after the code under test is done.
class FakeInterfaceBase {
public:
    FakeInterfaceBase(const IID& iid, std::string name) : iid_(iid), name_(std::move(name)) {}
    FakeInterfaceBase(const FakeInterfaceBase&) = delete;
    FakeInterfaceBase& operator=(const FakeInterfaceBase&) = delete;
    virtual ~FakeInterfaceBase() = default;

    virtual IUnknown* Unknown() noexcept = 0;
    const IID& Iid() const noexcept { return iid_; }
    const std::string& Name() const noexcept { return name_; }
    // References handed out and not yet released (negative after too many Releases).
    LONG References() const noexcept { return refs_.load(); }
    // References taken in total, released or not.
    LONG ReferencesTaken() const noexcept { return taken_.load(); }

    bool answers = true;
    // QueryInterface writes the interface, uncounted, and still fails.
    bool writesWhenRefusing = false;

protected:
    ULONG Increment() noexcept
    {
        taken_.fetch_add(1);
        return static_cast<ULONG>(refs_.fetch_add(1) + 1);
    }
    ULONG Decrement() noexcept { return static_cast<ULONG>(refs_.fetch_sub(1) - 1); }

private:
    IID iid_;
    std::string name_;
    std::atomic<LONG> refs_{0};
    std::atomic<LONG> taken_{0};
};

// Implements the IUnknown part of `Interface` for one fake object: its own
// count, and the owner's one QueryInterface over all its interfaces.
template <typename Interface> class FakeInterface : public Interface, public FakeInterfaceBase {
public:
    FakeInterface(FakeObject& owner, std::string name)
        : FakeInterfaceBase(Interface::Iid, std::move(name)), owner_(owner)
    {
    }

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override { return Increment(); }
    ULONG Release() override { return Decrement(); }
    IUnknown* Unknown() noexcept override { return static_cast<Interface*>(this); }

protected:
    FakeObject& owner() noexcept { return owner_; }

private:
    FakeObject& owner_;
};

// A COM object of the fake host: an identity and the interfaces added to it.
class FakeObject {
public:
    FakeObject(std::string name, CallLog& log);
    FakeObject(const FakeObject&) = delete;
    FakeObject& operator=(const FakeObject&) = delete;

    // The object's IUnknown (no reference added).
    IUnknown* Identity() noexcept { return interfaces_.front()->Unknown(); }
    const std::string& Name() const noexcept { return name_; }
    CallLog& Log() noexcept { return log_; }

    template <typename Impl, typename... Args> Impl& Add(Args&&... args)
    {
        auto added = std::make_unique<Impl>(*this, std::forward<Args>(args)...);
        Impl& result = *added;
        interfaces_.push_back(std::move(added));
        return result;
    }

    HRESULT QueryInterface(REFIID iid, void** out) noexcept;
    // Makes QueryInterface refuse (false) or answer (true) `iid`.
    void SetAnswers(REFIID iid, bool answers);
    // Makes QueryInterface of `iid` write the interface without counting a
    // reference and fail, as a faulty host might.
    void SetWritesWhenRefusing(REFIID iid);
    // Outstanding references on interface `iid` (0 when the object has none).
    LONG References(REFIID iid) const;
    // References taken on `iid` in total.
    LONG ReferencesTaken(REFIID iid) const;
    // Adds a test failure for every interface with outstanding references.
    void ExpectAllReleased() const;

private:
    FakeInterfaceBase* Find(REFIID iid) const;

    std::string name_;
    CallLog& log_;
    std::vector<std::unique_ptr<FakeInterfaceBase>> interfaces_;
};

template <typename Interface> HRESULT FakeInterface<Interface>::QueryInterface(REFIID iid, void** out)
{
    return owner_.QueryInterface(iid, out);
}

} // namespace corvane::test
