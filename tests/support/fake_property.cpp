#include "tests/support/fake_property.h"

#include "tests/support/fake_host.h"

#include <corvane/core/property_interfaces.h>

namespace corvane::test {
namespace {

// IHaxMloProperty under the identifier the fake interfaces look for.
struct PropertyInterface : IHaxMloProperty {
    static constexpr IID Iid = IID_IHaxMloProperty;

protected:
    ~PropertyInterface() = default;
};

class PropertyValue final : public FakeInterface<PropertyInterface> {
public:
    PropertyValue(FakeObject& owner, FakeProperty& property, FakeHost& host)
        : FakeInterface(owner, "IHaxMloProperty"), property_(property), host_(host)
    {
    }

    HRESULT GetValue(VARIANT* value) override
    {
        const std::string method = owner().Name() + ".GetValue";
        const HRESULT set = host_.Record(method, "");
        if (set != S_OK) {
            return set;
        }
        if (value == nullptr) {
            return E_FAIL;
        }
        VariantInit(value);
        return host_.Finish(method, VariantCopy(value, &property_.value()), {value});
    }

    HRESULT Initialize(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Terminate() override { return E_NOTIMPL; }
    HRESULT GetDefinition(VARIANT*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT SetValueAndNotify(VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT ParseAssignment(BSTR*, BSTR*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT MatchName(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetAssignmentText(BSTR*) override { return E_NOTIMPL; }
    HRESULT RevalidateValue(LONG*) override { return E_NOTIMPL; }
    HRESULT QueryExtraA(void*) override { return E_NOTIMPL; }
    HRESULT QueryExtraB(void*) override { return E_NOTIMPL; }
    HRESULT QueryExtraC(void*) override { return E_NOTIMPL; }
    HRESULT QueryExtraD(LONG, void*) override { return E_NOTIMPL; }
    HRESULT QueryExtraE(LONG, void*) override { return E_NOTIMPL; }
    HRESULT QueryExtraF(LONG*) override { return E_NOTIMPL; }
    HRESULT QueryExtraG(void*) override { return E_NOTIMPL; }
    HRESULT QueryExtraH(void*, void*, void*) override { return E_NOTIMPL; }
    HRESULT GetAttribute(LONG, LONG, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT SetAttribute(LONG, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT SetIndex(ULONG) override { return E_NOTIMPL; }
    HRESULT PutValue(VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT AddChoice(const OLECHAR*, VARIANT) override { return E_NOTIMPL; }

private:
    FakeProperty& property_;
    FakeHost& host_;
};

} // namespace

FakeProperty::FakeProperty(std::string name, FakeHost& host) : object_(std::move(name), host.Log())
{
    object_.Add<PropertyValue>(*this, host);
}

} // namespace corvane::test
