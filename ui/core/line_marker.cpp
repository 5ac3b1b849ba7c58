/*
 * Looks up the marker character for a line's kind in a small table and steps the address column
 * through its forms.
 */
#include "ui/core/line_marker.h"

#include <array>

namespace ferlo::core {

namespace {

struct KindMark {
    LineKind kind;
    char marker;
};

constexpr std::array<KindMark, 7> kMarks{{
    {LineKind::Changed, '~'},
    {LineKind::Inserted, '+'},
    {LineKind::Deleted, '-'},
    {LineKind::Moved, '>'},
    {LineKind::Filler, ' '},
    {LineKind::HunkHeader, '@'},
    {LineKind::HunkEnd, ' '},
}};

}  // namespace

char KindMarker(LineKind kind) {
    for (const KindMark& mark : kMarks) {
        if (mark.kind == kind) return mark.marker;
    }
    // A kind without a table entry is shown blank, so a new kind needs an entry to be marked.
    return ' ';
}

AddressForm NextAddressForm(AddressForm form) {
    switch (form) {
        case AddressForm::VA:
            return AddressForm::RVA;
        case AddressForm::RVA:
            return AddressForm::FileOffset;
        case AddressForm::FileOffset:
            return AddressForm::VA;
    }
    // Reached only if `form` holds none of the enumerators.
    return AddressForm::VA;
}

}  // namespace ferlo::core
