// Every class of a module build's class table, detached or attached to the
// fake host: ParseAssignment, SetValueAndNotify, PutValue and GetAssignmentText over any text
// and value. Nothing may crash, stay allocated or keep a host interface.
//
// Input: byte 0 picks the class, byte 1 the way (bit 0: attached; bits 1-4:
// the VARTYPE of the value put), the rest is the text (UTF-16).
#include "fuzz/fuzz_support.h"
#include "server/class_table.h"
#include "tests/support/fake_host.h"

#include <corvane/platform/alloc.h>
#include <corvane/platform/bstr.h>
#include <corvane/platform/com_ptr.h>
#include <corvane/platform/variant.h>

#include <cstring>
#include <gtest/gtest.h>

namespace {

using namespace corvane;

// A new object of `row` holding one reference, as the class object makes it.
ComPtr<IHaxMloPropertyBase> Create(const server::ClassRow& row)
{
    ComPtr<IHaxMloPropertyBase> property;
    if (Failed(row.create(*row.identity, nullptr, IID_IHaxMloPropertyBase, property.OutVoid()))) {
        property.Detach();
    }
    return property;
}

// The types a value is put as; the text picks the number.
constexpr VARTYPE kPutTypes[] = {VT_BSTR, VT_I4,    VT_UI4,  VT_UI1, VT_I2,  VT_UI2,  VT_BOOL, VT_R8,
                                 VT_R4,   VT_EMPTY, VT_NULL, VT_I1,  VT_INT, VT_UINT, VT_I8,   VT_ARRAY | VT_BSTR};

Variant ValueToPut(VARTYPE type, const std::u16string& text)
{
    Variant value;
    if (type == VT_BSTR) {
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (value.bstrVal == nullptr) {
            value.vt = VT_EMPTY;
        }
        return value;
    }
    if (type == (VT_ARRAY | VT_BSTR)) {
        value.vt = type; // an array type without an array
        value.parray = nullptr;
        return value;
    }
    value.vt = type;
    std::memcpy(&value.llVal, text.data(), std::min(sizeof value.llVal, text.size() * sizeof(char16_t)));
    return value;
}

// The operations every class has; PutValue and GetValue where the class
// answers the full interface (version 2).
void Exercise(IHaxMloPropertyBase* property, const std::u16string& text, VARTYPE putType)
{
    Variant key, current, status;
    property->GetDefinition(&key, &current, &status);
    const std::u16string keyName =
        key.vt == VT_BSTR && key.bstrVal ? std::u16string(key.bstrVal, SysStringLen(key.bstrVal)) : u"";

    // The text as this class's assignment, and under a name of its own.
    for (const std::u16string& name : {keyName, text}) {
        Bstr nameCopy = Bstr::Copy(name);
        Bstr textCopy = Bstr::Copy(text);
        BSTR namePointer = nameCopy.get();
        BSTR textPointer = textCopy.get();
        Variant parsed;
        if (property->ParseAssignment(&namePointer, &textPointer, &parsed) == S_OK) {
            Variant putStatus;
            property->SetValueAndNotify(&parsed, &putStatus);
        }
    }
    Variant value = ValueToPut(putType, text);
    Variant putStatus;
    property->SetValueAndNotify(&value, &putStatus);
    if (ComPtr<IHaxMloProperty> full = ComPtr<IHaxMloPropertyBase>(property).TryQuery<IHaxMloProperty>()) {
        Variant again = ValueToPut(putType, text);
        Variant status2;
        full->PutValue(&again, &status2);
        Variant after;
        full->GetValue(&after);
    }
    Bstr assignment;
    property->GetAssignmentText(assignment.Out());
    LONG revalidated = 0;
    property->RevalidateValue(&revalidated);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    const auto rows = server::ThisModule().rows;
    const server::ClassRow& row = rows[data[0] % rows.size()];
    const bool attached = (data[1] & 1) != 0;
    const VARTYPE putType = kPutTypes[(data[1] >> 1) % std::size(kPutTypes)];
    const std::u16string text = fuzz::WideText(data + 2, size - 2);

    const std::int64_t live = CorvaneLiveAllocations();
    {
        test::FakeHost host;
        host.AddItem(2, u"Other");
        host.ports.push_back({u"COM1", 1, true});
        host.deviceProtocol = u"Protocol";
        host.redundantDeviceCount = 2;
        ComPtr<IHaxMloPropertyBase> property = Create(row);
        if (!property) {
            fuzz::Fail("a class cannot be created");
        }
        if (attached && property->Initialize(host.Site()) != S_OK) {
            property->Terminate();
            property.Reset();
        }
        if (property) {
            Exercise(property.get(), text, putType);
            property->Terminate();
            property.Reset();
        }
        host.ExpectAllReleased();
        if (::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) {
            fuzz::Fail("a host interface is still held");
        }
    }
    if (CorvaneLiveAllocations() != live) {
        fuzz::Fail("platform blocks left allocated");
    }
    return 0;
}
