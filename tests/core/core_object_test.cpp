// The record's copies, the index, the extra queries and the interface list.
#include "tests/core/property_fixture.h"

#include <gmock/gmock.h>
#include <iterator>

namespace corvane::test {
namespace {

using CoreObjectTest = PropertyFixture;

// A fresh object already answers all three parts of its definition, so a caller need not validate
// first. The value is a typed zero, VT_I4, not VT_EMPTY, and the status has the type VT_UI1.
TEST_F(CoreObjectTest, FreshDefinitionIsKeyNameDefaultAndUnvalidatedStatus)
{
    Variant key, value, status;
    ASSERT_EQ(object->GetDefinition(&key, &value, &status), S_OK);
    EXPECT_EQ(DescribeVariant(key), "VT_BSTR \"TestValue\"");
    EXPECT_EQ(DescribeVariant(value), "VT_I4 0");
    EXPECT_EQ(DescribeVariant(status), "VT_UI1 129");
}

// Compares the BSTR pointers, not the texts. Equal pointers would mean that the caller and the
// object both own one string, and both would free it.
TEST_F(CoreObjectTest, DefinitionHandsOutCopies)
{
    Variant key, value, status;
    ASSERT_EQ(object->GetDefinition(&key, &value, &status), S_OK);
    EXPECT_NE(key.bstrVal, object->KeyName.bstrVal);
}

// Each output is made null in turn while the other two are valid, so a check that covers just some
// of the arguments shows up here.
TEST_F(CoreObjectTest, NullArgumentsGiveEFail)
{
    Variant a, b;
    EXPECT_EQ(object->GetDefinition(nullptr, &a, &b), E_FAIL);
    EXPECT_EQ(object->GetDefinition(&a, nullptr, &b), E_FAIL);
    EXPECT_EQ(object->GetDefinition(&a, &b, nullptr), E_FAIL);
    EXPECT_EQ(object->GetValue(nullptr), E_FAIL);
}

TEST_F(CoreObjectTest, GetValueCopiesTheValue)
{
    // Only the payload is written: the fixture's object already holds a VT_I4, as the fresh
    // definition shows, so the type tag can stay as it is.
    object->Value.lVal = 42;
    Variant value;
    ASSERT_EQ(object->GetValue(&value), S_OK);
    EXPECT_EQ(DescribeVariant(value), "VT_I4 42");
}

TEST_F(CoreObjectTest, SetIndexIsReportedByAttribute8)
{
    Variant index;
    ASSERT_EQ(object->GetAttribute(AttrIndex, 0, &index, nullptr), S_OK);
    // Before SetIndex has run the index reads as the largest 32-bit unsigned number, which keeps
    // it apart from a real index 0.
    EXPECT_EQ(DescribeVariant(index), "VT_UI4 4294967295");
    EXPECT_EQ(object->SetIndex(5), S_OK);
    ASSERT_EQ(object->GetAttribute(AttrIndex, 0, index.Out(), nullptr), S_OK);
    EXPECT_EQ(DescribeVariant(index), "VT_UI4 5");
}

TEST_F(CoreObjectTest, ExtraQueriesLeaveTheAnswerStanding)
{
    // 77 is a marker. These queries must report success and yet write nothing, so the caller's
    // preset is what it reads afterwards.
    LONG answer = 77;
    IHaxMloProperty* p = object.get();
    const HRESULT withAnswer[] = {p->QueryExtraA(&answer),    p->QueryExtraB(&answer),    p->QueryExtraC(&answer),
                                  p->QueryExtraD(3, &answer), p->QueryExtraE(3, &answer), p->QueryExtraF(&answer),
                                  p->QueryExtraG(&answer)};
    // Listed in the same order as the calls above, so that one number i names the same query in
    // both failure messages.
    const HRESULT withNull[] = {p->QueryExtraA(nullptr),    p->QueryExtraB(nullptr),    p->QueryExtraC(nullptr),
                                p->QueryExtraD(3, nullptr), p->QueryExtraE(3, nullptr), p->QueryExtraF(nullptr),
                                p->QueryExtraG(nullptr)};
    for (std::size_t i = 0; i < std::size(withAnswer); ++i) {
        EXPECT_EQ(withAnswer[i], S_OK) << "query " << i;
        EXPECT_EQ(withNull[i], E_FAIL) << "query " << i;
    }
    EXPECT_EQ(answer, 77);
    // This query stands outside the two arrays because it refuses in the same way with and without
    // an output, where the others give S_OK or E_FAIL.
    EXPECT_EQ(p->QueryExtraH(&answer, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(p->QueryExtraH(nullptr, nullptr, nullptr), E_NOTIMPL);
}

// {6C3E1A52-0D1B-4F0B-9A3C-2B7E9F10A001}: a marker for the tests.
constexpr IID MarkerIid = {0x6C3E1A52, 0x0D1B, 0x4F0B, {0x9A, 0x3C, 0x2B, 0x7E, 0x9F, 0x10, 0xA0, 0x01}};
// {6C3E1A52-0D1B-4F0B-9A3C-2B7E9F10A002}: an intermediate base's interface.
constexpr IID BaseIid = {0x6C3E1A52, 0x0D1B, 0x4F0B, {0x9A, 0x3C, 0x2B, 0x7E, 0x9F, 0x10, 0xA0, 0x02}};

// A property whose base answers BaseIid with a sub-object of its own.
class PropertyWithBase : public TestProperty {
public:
    // The pointer is returned without a reference being added here. QueryInterface has to count
    // it, since the test below releases once for each interface it was given.
    void* FindBaseInterface(REFIID iid) noexcept override
    {
        return IsEqualIID(iid, BaseIid) ? static_cast<void*>(&baseTag) : nullptr;
    }
    // An int and not an interface: its address is enough to tell which sub-object was answered,
    // but nothing may be called through that pointer.
    int baseTag = 0;
};

// One interface to ask for and the answer expected; the name goes into the failure message, as a
// bare IID would be hard to read.
struct InterfaceCase {
    const char* name;
    const IID* iid;
    HRESULT expected;
};

// Asks one object for interfaces from each source: its own list, the marker it was given and the
// sub-object of its base. Two interfaces that no source knows must be refused.
TEST_F(CoreObjectTest, InterfaceListAnswersInOrder)
{
    auto withBase = NewProperty<PropertyWithBase>();
    withBase->SetMarkerInterface(MarkerIid);
    const InterfaceCase cases[] = {
        {"IUnknown", &IID_IUnknown, S_OK},
        {"marker", &MarkerIid, S_OK},
        {"base", &BaseIid, S_OK},
        {"IHaxMloPropertyBase", &IID_IHaxMloPropertyBase, S_OK},
        {"IHaxMloProperty", &IID_IHaxMloProperty, S_OK},
        {"IDispatch", &IID_IDispatch, E_NOINTERFACE},
        {"IClassFactory", &IID_IClassFactory, E_NOINTERFACE},
    };
    for (const InterfaceCase& c : cases) {
        // Starts as a non-null pointer to itself, so that a refused query passes only if
        // QueryInterface really writes null.
        void* out = &out;
        EXPECT_EQ(withBase->QueryInterface(*c.iid, &out), c.expected) << c.name;
        EXPECT_EQ(out != nullptr, Succeeded(c.expected)) << c.name;
        if (out != nullptr) {
            // Released through the object and not through out, because the pointer answered for
            // BaseIid leads to an int, which has no vtable to call.
            withBase->Release();
        }
    }
    // The loop checks just that the answer is not null; here the address itself must be that of
    // the base's own sub-object.
    void* base = nullptr;
    ASSERT_EQ(withBase->QueryInterface(BaseIid, &base), S_OK);
    EXPECT_EQ(base, &withBase->baseTag);
    withBase->Release();
    // The creating reference plus this one make 2. A higher number would mean that one of the
    // queries above left a reference behind.
    EXPECT_EQ(withBase->InternalAddRef(), 2u);
    withBase->InternalRelease();
}

// COM compares objects by their IUnknown pointer, so two queries for it must give the same
// address. The base and the full property interface also share one pointer, so a caller may use
// either for the methods of the base.
TEST_F(CoreObjectTest, IdentityIsStableAndBothPropertyInterfacesShareOneTable)
{
    void* first = nullptr;
    void* second = nullptr;
    void* base = nullptr;
    void* full = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, &first), S_OK);
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, &second), S_OK);
    ASSERT_EQ(object->QueryInterface(IID_IHaxMloPropertyBase, &base), S_OK);
    ASSERT_EQ(object->QueryInterface(IID_IHaxMloProperty, &full), S_OK);
    EXPECT_EQ(first, second);
    EXPECT_EQ(base, full);
    EXPECT_EQ(first, object->Identity());
    // The fixture holds one reference and the four queries added four, which makes five. The first
    // release leaves 4, and the three below bring the count back to the fixture's one.
    EXPECT_EQ(object->Release(), 4u);
    object->Release();
    object->Release();
    object->Release();
}

// The same IID is refused before SetMarkerInterface and answered after it. The answer is the
// object's identity pointer, so a marker adds no methods of its own.
TEST_F(CoreObjectTest, MarkerIsAnsweredOnlyOnceGiven)
{
    void* out = nullptr;
    EXPECT_EQ(object->QueryInterface(MarkerIid, &out), E_NOINTERFACE);
    object->SetMarkerInterface(MarkerIid);
    ASSERT_EQ(object->QueryInterface(MarkerIid, &out), S_OK);
    EXPECT_EQ(out, object->Identity());
    object->Release();
}

TEST_F(CoreObjectTest, NullOutPointerGivesEPointer)
{
    // Both entry points are checked, the public one and the internal one, because a controlling
    // object may call the latter directly.
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(object->InternalQueryInterface(IID_IHaxMloProperty, nullptr), E_POINTER);
}

TEST_F(CoreObjectTest, ReferenceCountIsReturnedAndLastReleaseDestroys)
{
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    const std::int64_t live = CorvaneLiveAllocations();
    // Detach takes the pointer away from the fixture, which would otherwise release the destroyed
    // object a second time. The live count was read before this line, so a lower count afterwards
    // shows that memory was freed.
    EXPECT_EQ(object.Detach()->Release(), 0u);
    EXPECT_LT(CorvaneLiveAllocations(), live);
}

// The controlling object of an aggregate, faked: it answers BaseIid itself.
class AggregationTest : public PropertyFixture {
protected:
    void SetUp() override
    {
        // The fixture has to create the object before it can be told about its controlling object.
        PropertyFixture::SetUp();
        object->SetControllingUnknown(outer.Identity());
    }
    void TearDown() override
    {
        // Must come before the fixture lets go of the object. While a controlling object is set,
        // Release is forwarded to it, so the object's own count would never reach zero.
        object->SetControllingUnknown(nullptr);
        outer.ExpectAllReleased();
        PropertyFixture::TearDown();
    }

    // Declared before outer, which is constructed with it: members are built in the order of their
    // declaration.
    CallLog outerLog;
    FakeObject outer{"Outer", outerLog};
};

TEST_F(AggregationTest, ReferenceCountingGoesToTheControllingObject)
{
    object->AddRef();
    EXPECT_EQ(outer.References(IID_IUnknown), 1);
    object->Release();
    EXPECT_EQ(outer.References(IID_IUnknown), 0);
    EXPECT_EQ(object->InternalAddRef(), 2u); // the object's own count is untouched
    object->InternalRelease();
}

// The controlling object answers IUnknown itself, so callers see one identity for the whole
// aggregate and not that of the inner object.
TEST_F(AggregationTest, QueryInterfaceAsksTheControllingObjectFirst)
{
    void* out = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, outer.Identity());
    EXPECT_THAT(outerLog.Queries(), ::testing::ElementsAre("Outer:IUnknown"));
    static_cast<IUnknown*>(out)->Release();
}

TEST_F(AggregationTest, RefusalOfTheControllingObjectFallsBackToTheOwnList)
{
    void* out = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IHaxMloProperty, &out), S_OK);
    EXPECT_EQ(out, static_cast<IHaxMloProperty*>(object.get()));
    // The reference handed out is counted on the controlling object.
    EXPECT_EQ(outer.References(IID_IUnknown), 1);
    // Release on the inner interface is forwarded to the controlling object, which takes back the
    // reference counted there.
    static_cast<IUnknown*>(out)->Release();
    EXPECT_EQ(object->QueryInterface(IID_IDispatch, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

// The controlling object would use this entry to reach the inner interfaces. If it asked the
// controlling object in turn, the two could call each other without end.
TEST_F(AggregationTest, InternalListIgnoresTheControllingObject)
{
    void* out = nullptr;
    ASSERT_EQ(object->InternalQueryInterface(IID_IHaxMloPropertyBase, &out), S_OK);
    EXPECT_THAT(outerLog.Queries(), ::testing::IsEmpty());
    static_cast<IUnknown*>(out)->Release();
}

TEST(CreationTest, FailedAllocationGivesNoObject)
{
    // With 1 the very next allocation fails, which is that of the object itself; 0 below switches
    // the failure off again before anything else allocates.
    CorvaneFailAllocationAfter(1, FALSE);
    TestProperty* created = new (std::nothrow) TestProperty();
    CorvaneFailAllocationAfter(0, FALSE);
    EXPECT_EQ(created, nullptr);
}

TEST(CreationTest, FailedRecordAllocationIsReportedAndLeaksNothing)
{
    // The object's own allocation failing is the test above; every later one
    // is reported by the object, which then frees what it had.
    ForEachAllocationFailure(
        [] {
            auto created = NewProperty<TestProperty>();
            // A null pointer means that the object itself could not be allocated. It is turned
            // into the same error code, so that one expectation covers both kinds of failure.
            return created ? created->ConstructionResult() : E_OUTOFMEMORY;
        },
        [](HRESULT hr) { EXPECT_EQ(hr, E_OUTOFMEMORY); });
}

TEST_F(CoreObjectTest, DefinitionOutOfMemoryClearsAllOutputs)
{
    // A text value fails after the key name was already copied out.
    auto text = NewProperty<TestProperty>(VT_BSTR);
    text->Value.bstrVal = SysAllocString(u"value");
    // The numeric property allocates for the key name, the text property for the value as well.
    // Together they cover a failure before and after the first output was filled.
    for (TestProperty* property : {object.get(), text.get()}) {
        ForEachAllocationFailure(
            [&] {
                // Declared inside the function, so each run starts with empty outputs and nothing
                // is carried over from a run before. The caller gets E_FAIL here and not
                // E_OUTOFMEMORY.
                Variant key, value, status;
                const HRESULT hr = property->GetDefinition(&key, &value, &status);
                if (Failed(hr)) {
                    EXPECT_EQ(key.vt, VT_EMPTY);
                    EXPECT_EQ(value.vt, VT_EMPTY);
                    EXPECT_EQ(status.vt, VT_EMPTY);
                }
                return hr;
            },
            [](HRESULT hr) { EXPECT_EQ(hr, E_FAIL); });
    }
}

// A text is needed here, because copying a number allocates nothing and could not fail.
TEST(GetValueOutOfMemoryTest, TextValueCopyFailureClearsOutput)
{
    auto text = NewProperty<TestProperty>(VT_BSTR);
    text->Value.bstrVal = SysAllocString(u"value");
    ForEachAllocationFailure(
        [&] {
            Variant value;
            const HRESULT hr = text->GetValue(&value);
            if (Failed(hr)) {
                EXPECT_EQ(value.vt, VT_EMPTY);
            }
            return hr;
        },
        [](HRESULT hr) { EXPECT_EQ(hr, E_FAIL); });
}

} // namespace
} // namespace corvane::test
