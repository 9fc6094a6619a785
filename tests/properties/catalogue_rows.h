// The catalogue as the tests expect it, one row per class, and the checks
// of every class against its row. Each test executable says how an object of
// a row is created (CreateForRow): from its C++ class, or by class
// identifier through the built module.
#pragma once

#include "tests/properties/class_test_support.h"

#include <corvane/platform/com_ptr.h>

#include <gtest/gtest.h>
#include <span>
#include <string>
#include <string_view>

namespace corvane::properties::classtest {

enum class Kind { Plain, Range, Duration, Switch, ProgId, ModeAddress };
enum class Choices { None, Switch, WriteType, WritesAppliedTo, HmiPlatform };

// Where a class departs from what the checks of every row expect (flags).
enum Departure : unsigned {
    // GetDefinition asks the host: E_FAIL before Initialize.
    kDefinitionFromHost = 1,
    // Initialize fails (E_FAIL) with a host that names no component.
    kNeedsComponent = 2,
};

struct ExpectedRow {
    const char* className;
    ConstructFunction construct;
    std::u16string_view keyName;
    VARTYPE type;
    // The default: the text of a VT_BSTR value, else the number.
    std::u16string_view text;
    LONGLONG number;
    BYTE status;
    // The status once Initialize has validated the default with the host.
    BYTE statusAttached;
    LONG displayNameId;
    LONG descriptionId;
    ULONG helpContext;
    LONG categoryId;
    bool classFlag;
    bool applicable;
    Kind kind;
    ULONG rangeMin;
    ULONG rangeMax;
    // Durations: milliseconds when new and once attached.
    ULONG milliseconds;
    ULONG millisecondsAttached;
    Choices choices;
    // Attribute 6 is the host's to answer (`applicable` is only the
    // record's default): without a site it fails.
    bool asksHost = false;
    // The assignment text of the default where it is not KeyName="value"
    // (empty: none is written).
    const char16_t* assignment = nullptr;
    unsigned departures = 0;
};

void PrintTo(const ExpectedRow& row, std::ostream* out);

// Written from the catalogue tables, independently of the library's own.
std::span<const ExpectedRow> ExpectedCatalogue();

// The name of a row's instance of a test parameterised over the catalogue.
std::string ClassName(const ::testing::TestParamInfo<ExpectedRow>& row);

// A new object of the row's class holding one reference, and the marker
// interface it answers; supplied by each test executable.
struct CreatedProperty {
    ComPtr<IHaxMloProperty> property;
    IID marker;
};
CreatedProperty CreateForRow(const ExpectedRow& row);

} // namespace corvane::properties::classtest
