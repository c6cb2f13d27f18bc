/*
 * Chooses the plural form of a whole count in two steps: ruleOf maps the language code to a rule,
 * and KSPluralCategory applies that rule to the count's magnitude. KSPluralCategories goes by the
 * same rule, so the two must stay in step.
 */
#include "core/PluralRules.h"

namespace {
enum class Rule { OneOther, ZeroOneOther, Polish, Russian };

Rule ruleOf(std::string_view language) {
    if (language == "fr") {
        return Rule::ZeroOneOther;
    }
    if (language == "pl") {
        return Rule::Polish;
    }
    if (language == "ru") {
        return Rule::Russian;
    }
    return Rule::OneOther;
}

// Polish and Russian share the "few" rule: the last digit 2–4, the last two digits not 12–14.
bool endsInFew(std::uint64_t n) {
    // 22 and 102 pass; 12 and 112 fail on their last two digits.
    return n % 10 >= 2 && n % 10 <= 4 && !(n % 100 >= 12 && n % 100 <= 14);
}
} // namespace

std::string_view KSPluralCategoryName(PluralCategory category) {
    switch (category) {
    case PluralCategory::One:
        return "one";
    case PluralCategory::Few:
        return "few";
    case PluralCategory::Many:
        return "many";
    case PluralCategory::Other:
        break;
    }
    return "other";
}

// Adding 1 before the negation keeps it in range: the most negative count gives 2^63 - 1, and the
// last 1 is added unsigned.
PluralCategory KSPluralCategory(std::string_view language, std::int64_t count) {
    // The magnitude, without overflowing on the most negative count.
    const std::uint64_t n =
        count < 0 ? static_cast<std::uint64_t>(-(count + 1)) + 1 : static_cast<std::uint64_t>(count);
    switch (ruleOf(language)) {
    case Rule::OneOther:
        return n == 1 ? PluralCategory::One : PluralCategory::Other;
    case Rule::ZeroOneOther:
        return n <= 1 ? PluralCategory::One : PluralCategory::Other;
    case Rule::Polish:
        // Only 1 itself counts here; 21 is Many in Polish but One in Russian.
        if (n == 1) {
            return PluralCategory::One;
        }
        return endsInFew(n) ? PluralCategory::Few : PluralCategory::Many;
    case Rule::Russian:
        // 21 and 101 are One; 11 and 111 fall through to Many.
        if (n % 10 == 1 && n % 100 != 11) {
            return PluralCategory::One;
        }
        return endsInFew(n) ? PluralCategory::Few : PluralCategory::Many;
    }
    return PluralCategory::Other;
}

std::vector<PluralCategory> KSPluralCategories(std::string_view language) {
    switch (ruleOf(language)) {
    case Rule::Polish:
    case Rule::Russian:
        // KSPluralCategory gives whole counts only the first three of these.
        return {PluralCategory::One, PluralCategory::Few, PluralCategory::Many, PluralCategory::Other};
    case Rule::OneOther:
    case Rule::ZeroOneOther:
        break;
    }
    return {PluralCategory::One, PluralCategory::Other};
}
