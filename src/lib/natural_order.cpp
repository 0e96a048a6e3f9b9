/*
 * Walks both names in step. Where both have a digit, CompareNumbers compares the whole digit runs
 * as numbers and moves both indices past them. Otherwise one character pair is compared after
 * UpperChar.
 */
#include "lib/natural_order.h"

#include "lib/strings.h"

namespace kwz {
namespace {

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Compares the digit runs starting at i and j and advances past them.
int CompareNumbers(std::wstring_view a, size_t& i, std::wstring_view b, size_t& j) {
    while (i < a.size() && a[i] == L'0') ++i;
    while (j < b.size() && b[j] == L'0') ++j;
    const size_t startA = i, startB = j;
    while (i < a.size() && IsDigit(a[i])) ++i;
    while (j < b.size() && IsDigit(b[j])) ++j;
    const size_t lenA = i - startA, lenB = j - startB;
    // With leading zeros skipped, a longer run is the larger number, so "12" beats "9". Runs of
    // equal length compare as text, which for digits is numeric order. "007" and "7" tie, and the
    // scan goes on.
    if (lenA != lenB) return lenA < lenB ? -1 : 1;
    const int c = a.substr(startA, lenA).compare(b.substr(startB, lenB));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

int CompareNatural(std::wstring_view a, std::wstring_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            if (int c = CompareNumbers(a, i, b, j)) return c;
            continue;
        }
        const wchar_t ca = UpperChar(a[i]), cb = UpperChar(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name is a prefix of the other, the shorter sorts first.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace kwz
