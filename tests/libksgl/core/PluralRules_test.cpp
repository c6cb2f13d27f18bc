#include "core/PluralRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {
// One letter per category, for tables that read at a glance: o(ne), f(ew), m(any), x (other).
char letter(PluralCategory category) {
    switch (category) {
    case PluralCategory::One:
        return 'o';
    case PluralCategory::Few:
        return 'f';
    case PluralCategory::Many:
        return 'm';
    case PluralCategory::Other:
        break;
    }
    return 'x';
}
} // namespace

TEST(PluralRules, TheCategoryOfEachCountInEveryLanguage) {
    // The counts where the languages differ: zero, one, the few, the teens, the twenties, past a hundred.
    const std::int64_t counts[] = {0, 1, 2, 5, 11, 21, 22, 25, 101};
    struct Case {
        const char* language;
        const char* expected; // one letter per count above
    } cases[] = {
        {"en", "xoxxxxxxx"}, {"de", "xoxxxxxxx"}, {"es", "xoxxxxxxx"},
        {"it", "xoxxxxxxx"}, {"fr", "ooxxxxxxx"}, // zero takes the singular
        {"pl", "mofmmmfmm"},                      // 21 and 101 are "many" in Polish ...
        {"ru", "mofmmofmo"},                      // ... and "one" in Russian
        {"sv", "xoxxxxxxx"},                      // a language without rules of its own counts as English
    };
    for (const Case& c : cases) {
        std::string got;
        for (const std::int64_t n : counts) {
            got += letter(KSPluralCategory(c.language, n));
        }
        EXPECT_EQ(got, c.expected) << c.language;
    }
}

TEST(PluralRules, TeensAndLargeCounts) {
    struct Case {
        const char* language;
        std::int64_t count;
        PluralCategory expected;
    } cases[] = {
        {"ru", 12, PluralCategory::Many},
        {"ru", 14, PluralCategory::Many},
        {"ru", 111, PluralCategory::Many},
        {"ru", 112, PluralCategory::Many},
        {"ru", 1001, PluralCategory::One},
        {"ru", 1024, PluralCategory::Few},
        {"pl", 12, PluralCategory::Many},
        {"pl", 104, PluralCategory::Few},
        {"pl", 1001, PluralCategory::Many},
        {"fr", 2, PluralCategory::Other},
        {"ru", -21, PluralCategory::One},
        {"pl", -3, PluralCategory::Few},
        {"en", -1, PluralCategory::One},
        // The magnitude of the most negative count is taken without overflow (it ends in 8).
        {"ru", INT64_MIN, PluralCategory::Many},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KSPluralCategory(c.language, c.count), c.expected) << c.language << " " << c.count;
    }
}

TEST(PluralRules, CategoriesATableCarries) {
    const auto names = [](std::string_view language) {
        std::string out;
        for (const PluralCategory c : KSPluralCategories(language)) {
            out += std::string(KSPluralCategoryName(c)) + " ";
        }
        return out;
    };
    EXPECT_EQ(names("en"), "one other ");
    EXPECT_EQ(names("fr"), "one other ");
    EXPECT_EQ(names("pl"), "one few many other ");
    EXPECT_EQ(names("ru"), "one few many other ");
    // Every category the rules give for a whole count is one the table carries.
    for (const char* language : {"en", "de", "fr", "es", "it", "pl", "ru"}) {
        const auto carried = KSPluralCategories(language);
        for (std::int64_t n = 0; n < 1000; ++n) {
            const PluralCategory c = KSPluralCategory(language, n);
            EXPECT_NE(std::find(carried.begin(), carried.end(), c), carried.end()) << language << " " << n;
        }
    }
}
