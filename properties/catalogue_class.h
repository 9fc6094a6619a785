// A catalogue class: its base, with the record filled from the class's row
// of a catalogue. A concrete class derives from CatalogueClass<Base, Row>,
// where `Row` is its catalogue row (catalogue::kTheClass), and adds only the
// operations of its own.
#pragma once

#include "core/bases/duration_property.h"
#include "core/bases/range_property.h"
#include "core/text/duration_text.h"
#include "properties/catalogue_row.h"

#include <cstddef>
#include <type_traits>

namespace corvane::properties {

// The record of a catalogue class, filled from its row by a class of its
// base alone: while the record is filled the object is of this type, whose
// vtable every catalogue class of the base shares. CatalogueClass then runs
// nothing of its own before the class derived from it takes over, so it
// needs no vtable of its own: each vtable is relocated, and its pages
// written, at every load of the module.
template <typename Base> class CatalogueRecord : public Base {
protected:
    template <std::size_t Length> CatalogueRecord(const CatalogueRow& row, const StaticBstr<Length>& keyName) noexcept
    {
        this->SetKeyName(keyName);
        FillRecord(row);
    }

private:
    void FillRecord(const CatalogueRow& row) noexcept
    {
        this->Value.Clear();
        this->NoteConstructionFailure(MakeDefaultValue(row, this->Value.ptr()));
        this->Status.bVal = row.status;
        this->DisplayNameId = row.displayNameId;
        this->DescriptionId = row.descriptionId;
        this->HelpContext = row.helpContext;
        this->CategoryId = row.categoryId;
        this->ClassFlag = row.classFlag;
        this->ApplicableDefault = row.applicableDefault;
        if constexpr (std::is_base_of_v<core::RangeProperty, Base>) {
            this->SetRange(row.rangeMin, row.rangeMax);
        }
        if constexpr (std::is_base_of_v<core::DurationProperty, Base>) {
            ULONG milliseconds = 0;
            if (row.parseDefault && Succeeded(core::ParseDurationText(row.defaultText, &milliseconds))) {
                this->Milliseconds = milliseconds;
            }
        }
        for (const ChoiceRow& choice : row.choices) {
            VARIANT value{};
            SetNumberValue(&value, row.valueType, static_cast<ULONG>(choice.value));
            this->NoteConstructionFailure(this->AddChoiceById(choice.textId, value));
        }
    }
};

template <typename Base, const CatalogueRow& Row> class CatalogueClass : public CatalogueRecord<Base> {
public:
    // The row, for the class table's compile-time check against the identity.
    static constexpr const CatalogueRow& kCatalogueRow = Row;

    CatalogueClass() noexcept : CatalogueRecord<Base>(Row, kKeyNameOf<Row>) {}
};

} // namespace corvane::properties
