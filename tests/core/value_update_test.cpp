// Validating, storing and reporting new values.
#include "tests/core/property_fixture.h"

#include <gmock/gmock.h>

namespace corvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ValueUpdateTest : public PropertyFixture {
protected:
    void SetUp() override
    {
        PropertyFixture::SetUp();
        object->SetIndex(7);
        object->Value.lVal = 3;
        object->Status.bVal = 0;
    }
};

enum class Update { Put, SetAndNotify };

struct UpdateCase {
    const char* name;
    Update update;
    Verdict verdict;
    LONG acceptedStatus;
    const char* statusOut;
    const char* valueAfter;
    BYTE statusAfter;
    const char* notification; // null: none
};

TEST_F(ValueUpdateTest, VerdictDecidesWhatIsStoredAndReported)
{
    const UpdateCase cases[] = {
        {"put accepted", Update::Put, Verdict::Accept, 0, "VT_UI1 0", "VT_I4 5", 0, nullptr},
        {"put accepted with remark", Update::Put, Verdict::Accept, 5, "VT_UI1 5", "VT_I4 5", 5, nullptr},
        {"put accepted at 127", Update::Put, Verdict::Accept, 127, "VT_UI1 127", "VT_I4 5", 127, nullptr},
        {"put rejected", Update::Put, Verdict::Reject, 0, "VT_UI1 129", "VT_I4 3", 0, nullptr},
        {"put rejected at 128", Update::Put, Verdict::Accept, 128, "VT_UI1 128", "VT_I4 3", 0, nullptr},
        // Only the low byte counts, so the stored status agrees with what was stored.
        {"put verdict 256 is byte 0", Update::Put, Verdict::Accept, 256, "VT_UI1 0", "VT_I4 5", 0, nullptr},
        {"put verdict -1 is byte 255", Update::Put, Verdict::Accept, -1, "VT_UI1 255", "VT_I4 3", 0, nullptr},
        {"notify accepted", Update::SetAndNotify, Verdict::Accept, 0, "VT_UI1 0", "VT_I4 5", 0,
         "ValueChanged(7, VT_I4 5)"},
        {"notify accepted with remark", Update::SetAndNotify, Verdict::Accept, 2, "VT_UI1 2", "VT_I4 5", 2,
         "ValueChanged(7, VT_I4 5)"},
        {"notify rejected", Update::SetAndNotify, Verdict::Reject, 0, "VT_UI1 129", "VT_I4 3", 0,
         "ValueChanged(7, VT_I4 3)"},
    };
    for (const UpdateCase& c : cases) {
        auto fresh = NewProperty<TestProperty>();
        fresh->SetIndex(7);
        fresh->Value.lVal = 3;
        fresh->Status.bVal = 0;
        ASSERT_EQ(fresh->Initialize(host.Site()), S_OK);
        fresh->Status.bVal = 0;
        host.ClearLog();
        fresh->verdict = c.verdict;
        fresh->acceptedStatus = c.acceptedStatus;

        VARIANT next = MakeI4(5);
        Variant status;
        const HRESULT hr =
            c.update == Update::Put ? fresh->PutValue(&next, &status) : fresh->SetValueAndNotify(&next, &status);
        EXPECT_EQ(hr, S_OK) << c.name;
        EXPECT_EQ(DescribeVariant(status), c.statusOut) << c.name;
        Variant value, definitionStatus, key;
        fresh->GetDefinition(&key, &value, &definitionStatus);
        EXPECT_EQ(DescribeVariant(value), c.valueAfter) << c.name;
        EXPECT_EQ(definitionStatus.bVal, c.statusAfter) << c.name;
        EXPECT_EQ(fresh->validations, 2) << c.name;
        EXPECT_EQ(fresh->presetSeen, 129) << c.name;
        if (c.notification != nullptr) {
            EXPECT_THAT(host.Calls(), ElementsAre(c.notification)) << c.name;
        } else {
            EXPECT_THAT(host.Calls(), IsEmpty()) << c.name;
        }
        fresh->Terminate();
    }
}

TEST_F(ValueUpdateTest, WrongTypeOrNullArgumentsChangeNothing)
{
    AttachAndClearLog();
    VARIANT wrong = MakeUi1(5);
    VARIANT right = MakeI4(5);
    Variant status;
    EXPECT_EQ(object->PutValue(&wrong, &status), E_FAIL);
    EXPECT_EQ(object->SetValueAndNotify(&wrong, &status), E_FAIL);
    EXPECT_EQ(object->PutValue(nullptr, &status), E_FAIL);
    EXPECT_EQ(object->PutValue(&right, nullptr), E_FAIL);
    EXPECT_EQ(object->SetValueAndNotify(nullptr, &status), E_FAIL);
    EXPECT_EQ(object->SetValueAndNotify(&right, nullptr), E_FAIL);
    EXPECT_EQ(status.vt, VT_EMPTY);
    EXPECT_EQ(object->validations, 1); // only the one of Initialize
    EXPECT_EQ(object->Value.lVal, 3);
    EXPECT_THAT(host.Calls(), IsEmpty());
    object->Terminate();
}

TEST_F(ValueUpdateTest, FailingValidatorChangesNothingAndSendsNothing)
{
    AttachAndClearLog();
    object->verdict = Verdict::Fail;
    object->failure = E_ACCESSDENIED;
    object->failureStatus = 0;
    VARIANT next = MakeI4(5);
    Variant status;
    EXPECT_EQ(object->PutValue(&next, &status), E_ACCESSDENIED);
    EXPECT_EQ(object->SetValueAndNotify(&next, &status), E_ACCESSDENIED);
    EXPECT_EQ(status.vt, VT_EMPTY);
    EXPECT_EQ(object->Value.lVal, 3);
    EXPECT_EQ(object->Status.bVal, 0);
    EXPECT_THAT(host.Calls(), IsEmpty());
    object->Terminate();
}

TEST_F(ValueUpdateTest, WithoutSiteOrSinkNothingIsSent)
{
    VARIANT next = MakeI4(5);
    Variant status;
    EXPECT_EQ(object->SetValueAndNotify(&next, &status), S_OK);
    EXPECT_EQ(object->Value.lVal, 5);
    EXPECT_THAT(host.Queries(), IsEmpty());

    Attach();
    host.Refuse(IHaxMloHostValueChangeSink::Iid);
    host.ClearLog();
    next.lVal = 6;
    EXPECT_EQ(object->SetValueAndNotify(&next, status.Out()), S_OK);
    EXPECT_EQ(object->Value.lVal, 6);
    EXPECT_THAT(host.Calls(), IsEmpty());
    object->Terminate();
}

TEST_F(ValueUpdateTest, FailingNotificationDoesNotChangeTheResult)
{
    Attach();
    host.FailCall("ValueChanged", E_UNEXPECTED);
    VARIANT next = MakeI4(5);
    Variant status;
    EXPECT_EQ(object->SetValueAndNotify(&next, &status), S_OK);
    EXPECT_EQ(host.CallCount("ValueChanged"), 1);
    object->Terminate();
}

TEST_F(ValueUpdateTest, RevalidateStoresTheLowByteWhateverTheResult)
{
    EXPECT_EQ(object->RevalidateValue(nullptr), E_FAIL);
    LONG status = 40;
    object->verdict = Verdict::Reject;
    EXPECT_EQ(object->RevalidateValue(&status), S_OK);
    EXPECT_EQ(status, 129);
    EXPECT_EQ(object->Status.bVal, 129);
    EXPECT_EQ(object->lastValidated.lVal, 3);

    object->verdict = Verdict::Fail;
    status = 44;
    EXPECT_EQ(object->RevalidateValue(&status), E_FAIL);
    EXPECT_EQ(object->Status.bVal, 44); // the caller's preset
    object->failureStatus = 0x203;
    EXPECT_EQ(object->RevalidateValue(&status), E_FAIL);
    EXPECT_EQ(object->Status.vt, VT_UI1);
    EXPECT_EQ(object->Status.bVal, 3);
}

TEST_F(ValueUpdateTest, AcceptedStatusNeedsSuccessAndByteBelow128)
{
    struct Case {
        HRESULT hr;
        BYTE status;
        bool accepted;
    };
    const Case cases[] = {{S_OK, 0, true},    {S_OK, 5, true},    {S_FALSE, 127, true}, {S_OK, 128, false},
                          {S_OK, 129, false}, {S_OK, 255, false}, {E_FAIL, 0, false},   {E_OUTOFMEMORY, 5, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(core::PropertyObject::IsAcceptedStatus(c.hr, MakeUi1(c.status)), c.accepted)
            << c.hr << " " << int{c.status};
    }
    object->acceptedStatus = 5;
    VARIANT next = MakeI4(1);
    Variant status;
    ASSERT_EQ(object->PutValue(&next, &status), S_OK);
    EXPECT_TRUE(core::PropertyObject::IsAcceptedStatus(S_OK, status));
    EXPECT_EQ(object->Status.bVal, 5);
}

TEST_F(ValueUpdateTest, ScalarPutValueAllocatesNothing)
{
    VARIANT next = MakeI4(9);
    VARIANT status;
    VariantInit(&status);
    const std::uint64_t before = CorvaneAllocationCount();
    for (int i = 0; i < 100; ++i) {
        next.lVal = i;
        ASSERT_EQ(object->PutValue(&next, &status), S_OK);
    }
    EXPECT_EQ(CorvaneAllocationCount(), before);
}

TEST(TextValueUpdateTest, CopyFailureKeepsTheOldValueAndClaimsNoVerdict)
{
    auto text = NewProperty<TestProperty>(VT_BSTR);
    text->Value.bstrVal = SysAllocString(u"old");
    text->Status.bVal = 0;
    Variant next = MakeText(u"a longer new value");
    ForEachAllocationFailure(
        [&] {
            Variant status;
            const HRESULT hr = text->PutValue(&next, &status);
            if (Failed(hr)) {
                EXPECT_EQ(status.vt, VT_EMPTY);
            }
            return hr;
        },
        [&](HRESULT hr) {
            EXPECT_EQ(hr, E_OUTOFMEMORY);
            EXPECT_EQ(DescribeVariant(text->Value), "VT_BSTR \"old\"");
            EXPECT_EQ(text->Status.bVal, 0);
        });
    EXPECT_EQ(DescribeVariant(text->Value), "VT_BSTR \"a longer new value\"");
    EXPECT_NE(text->Value.bstrVal, next.bstrVal);
}

TEST(TextValueUpdateTest, CopyFailureSendsNoNotification)
{
    FakeHost host;
    {
        auto text = NewProperty<TestProperty>(VT_BSTR);
        ASSERT_EQ(text->Initialize(host.Site()), S_OK);
        Variant next = MakeText(u"new");
        ForEachAllocationFailure(
            [&] {
                host.ClearLog();
                Variant status;
                return text->SetValueAndNotify(&next, &status);
            },
            [&](HRESULT hr) {
                EXPECT_EQ(hr, E_OUTOFMEMORY);
                EXPECT_EQ(host.CallCount("ValueChanged"), 0);
            });
        EXPECT_EQ(host.CallCount("ValueChanged"), 1);
        text->Terminate();
    }
    host.ExpectAllReleased();
}

} // namespace
} // namespace corvane::test
