#pragma once
// Plural categories of whole counts, by language: which form of a noun a count takes ("1 coin",
// "2 coins"; Polish "1 moneta", "2 monety", "5 monet"). The categories and the rules are those of the
// Unicode CLDR, restricted to whole numbers (the game never shows a fraction with a noun):
//
//   en, de, es, it    one: 1                          other: everything else
//   fr                one: 0 and 1                    other: everything else
//   pl                one: 1
//                     few: ends in 2–4, but not 12–14
//                     many: every other whole number  other: fractions only
//   ru                one: ends in 1, but not 11
//                     few: ends in 2–4, but not 12–14
//                     many: every other whole number  other: fractions only
//
// A language without rules here counts as English. A string table keeps one text per category its
// language has (see DataFolder::translatePlural); "other" is the form every table carries, and the one
// used where a category's own text is missing.

#include <cstdint>
#include <string_view>
#include <vector>

enum class PluralCategory { One, Few, Many, Other };

// The category name as the string tables write it: "one", "few", "many", "other".
std::string_view KSPluralCategoryName(PluralCategory category);

// The category of the whole count `count` (its absolute value) in `language`, a two-letter code.
PluralCategory KSPluralCategory(std::string_view language, std::int64_t count);

// The categories a table of `language` carries for a counted text, in the order above.
std::vector<PluralCategory> KSPluralCategories(std::string_view language);
