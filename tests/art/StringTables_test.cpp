// The string tables as they are shipped: every language has every key of the English table and no other,
// a text that shows a count has one form per plural category of its language, values keep their
// placeholders, every character is one the game's fonts carry, the typography is each language's own,
// and every language can be chosen in the settings.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "core/DataFolder.h"
#include "core/KSLog.h"
#include "core/PluralRules.h"
#include "text/Font.h"

namespace {
namespace fs = std::filesystem;

// QM_STAGE_DIR is a macro the build has to define. Each table, font and scene below is opened
// under it, so these tests read the built data.
fs::path stage() {
    return QM_STAGE_DIR;
}

// One entry of a table: a plain text, or one text per plural category.
struct Entry {
    std::string text;
    std::map<std::string, std::string> forms;
    // Derived from the forms alone: a dict without a single form counts as a plain entry with an
    // empty text, which the placeholder test then reports as empty.
    bool plural() const { return !forms.empty(); }
};
using Table = std::map<std::string, Entry>;

// Walks the plist dict, where each key element is followed by its value as a sibling. A file that
// does not load fails the test without stopping it and yields an empty table, so the comparisons
// against English then list its keys as lacking.
Table readTable(const fs::path& file) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(file.c_str())) << file;
    Table out;
    for (pugi::xml_node key = doc.child("plist").child("dict").child("key"); key;
         key = key.next_sibling("key")) {
        // Taken without a name because the value may be a "string" or a "dict"; the branch below
        // tells them apart. The loop's own step asks for the next "key" and so jumps over this
        // value.
        const pugi::xml_node value = key.next_sibling();
        Entry entry;
        if (std::string(value.name()) == "dict") {
            for (pugi::xml_node form = value.child("key"); form; form = form.next_sibling("key")) {
                entry.forms[form.text().as_string()] = form.next_sibling("string").text().as_string();
            }
        } else {
            EXPECT_STREQ(value.name(), "string") << file << ": " << key.text().as_string();
            entry.text = value.text().as_string();
        }
        // emplace leaves an existing key alone and answers false, which is how a duplicate shows.
        // Assigning with [] would silently replace the first text.
        EXPECT_TRUE(out.emplace(key.text().as_string(), entry).second)
            << file << " has the key " << key.text().as_string() << " twice";
    }
    return out;
}

// Every table the game ships, by language code.
std::map<std::string, Table> tables() {
    std::map<std::string, Table> out;
    for (const auto& file : fs::directory_iterator(stage() / "data" / "locales")) {
        const std::string name = file.path().filename().string();
        const std::string suffix = ".plist.xml";
        // The strict size comparison refuses a file called just ".plist.xml", which would give an
        // empty code. For "de.plist.xml" the 12 characters less the 10 of the suffix leave "de".
        if (name.size() > suffix.size() && name.ends_with(suffix)) {
            out[name.substr(0, name.size() - suffix.size())] = readTable(file.path());
        }
    }
    return out;
}

// Every text of an entry: the plain one or each form.
std::vector<std::string> textsOf(const Entry& entry) {
    // The result is never empty, since a plural entry has at least one form; the placeholder test
    // relies on that when it calls front(). Forms come out in alphabetical order of their category
    // names, the order of the map.
    if (!entry.plural()) {
        return {entry.text};
    }
    std::vector<std::string> out;
    for (const auto& [category, text] : entry.forms) {
        out.push_back(text);
    }
    return out;
}

// Counts matches that do not overlap, since each search resumes behind the last match: "%@ of %@"
// matches at 0 and 6 and gives 2. The part must not be empty, or the search would find the same
// place forever.
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++n;
    }
    return n;
}

// The UTF-16 units of a UTF-8 text, as the fonts look them up.
std::vector<unsigned> units(const std::string& text) {
    std::vector<unsigned> out;
    for (const char16_t u : KSWideChars(text)) {
        out.push_back(u);
    }
    return out;
}

std::string utf8(unsigned unit) {
    std::string out;
    KSAppendUtf8(out, unit);
    return out;
}
} // namespace

TEST(StringTables, EveryLanguageHasEveryEnglishKeyAndNoOther) {
    const auto all = tables();
    // Fatal, because all.at("en") below would throw without an English table.
    ASSERT_TRUE(all.count("en"));
    // A new language has to be added here as well as to the shipped tables; the exact comparison
    // fails on a missing table and on an unexpected one.
    const std::set<std::string> expected = {"de", "en", "es", "fr", "it", "pl", "ru"};
    std::set<std::string> shipped;
    for (const auto& [code, table] : all) {
        shipped.insert(code);
    }
    EXPECT_EQ(shipped, expected);
    const Table& english = all.at("en");
    // A floor against a table that was barely read: if every table came out empty, the two loops
    // below would find nothing to complain about.
    EXPECT_GT(english.size(), 220u);
    for (const auto& [code, table] : all) {
        for (const auto& [key, entry] : english) {
            EXPECT_TRUE(table.count(key)) << code << " lacks " << key;
        }
        for (const auto& [key, entry] : table) {
            EXPECT_TRUE(english.count(key)) << code << " has " << key << ", which English lacks";
        }
    }
}

TEST(StringTables, CountedTextsHaveAFormForEachCategoryOfTheirLanguage) {
    const auto all = tables();
    const Table& english = all.at("en");
    int counted = 0;
    for (const auto& [code, table] : all) {
        std::set<std::string> categories;
        // The expected categories come from the engine's own plural rules, so a change to those
        // rules changes which forms every table must have.
        for (const PluralCategory c : KSPluralCategories(code)) {
            categories.insert(std::string(KSPluralCategoryName(c)));
        }
        for (const auto& [key, entry] : table) {
            // A key that English lacks is reported by the key test; here it is passed over because
            // english.at(key) would throw.
            if (!english.count(key)) {
                continue;
            }
            const bool counted_in_english = english.at(key).plural();
            EXPECT_EQ(entry.plural(), counted_in_english)
                << code << " " << key << ": a text shows a count in every language or in none";
            if (!entry.plural()) {
                continue;
            }
            ++counted;
            std::set<std::string> has;
            for (const auto& [category, text] : entry.forms) {
                has.insert(category);
                // Russian "one" is also 21 and 101, French "one" also 0: every form shows the count.
                EXPECT_EQ(count(text, "%@"), 1u) << code << " " << key << " (" << category << "): " << text;
            }
            // Comparing whole sets catches both a category without a form and a form the language
            // never uses.
            EXPECT_EQ(has, categories) << code << " " << key;
        }
    }
    // Two counted texts in each of the seven languages make 14. An entry counts once per language,
    // whatever its number of forms, and without this floor the test would pass if no entry were
    // plural.
    EXPECT_GE(counted, 7 * 2);
}

TEST(StringTables, TextsKeepThePlaceholdersOfTheEnglishText) {
    const auto all = tables();
    const Table& english = all.at("en");
    for (const auto& [code, table] : all) {
        for (const auto& [key, entry] : table) {
            if (!english.count(key)) {
                continue;
            }
            // One English form is enough as the measure, because the English table runs through
            // the same loop and its other forms are compared with this one.
            const std::size_t wanted = count(textsOf(english.at(key)).front(), "%@");
            for (const std::string& text : textsOf(entry)) {
                EXPECT_FALSE(text.empty()) << code << " " << key << " is empty";
                EXPECT_EQ(count(text, "%@"), wanted) << code << " " << key << ": " << text;
                // A text with a value goes through the formatter, where a lone "%" would be taken for one.
                if (wanted > 0) {
                    // Each "%@" holds one "%", so equal counts mean there is no other: "%@ of
                    // 100%" has one placeholder but two percent signs and fails. A text without
                    // placeholders may contain "%".
                    EXPECT_EQ(count(text, "%"), wanted) << code << " " << key << ": " << text;
                }
            }
        }
    }
}

TEST(StringTables, EveryCharacterIsInEveryFontOfTheGame) {
    // The four fonts carry one character set; a letter missing from it would show as a replacement box.
    std::map<std::string, std::set<unsigned>> fonts;
    for (const char* name : {"body", "small", "numbers", "heading"}) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((stage() / "data" / "fonts" / (std::string(name) + ".xml")).c_str()))
            << name;
        for (pugi::xml_node c : doc.child("font").child("chars").children("char")) {
            fonts[name].insert(c.attribute("id").as_uint());
        }
        // Stops the test if a font file gave too few characters, before each text is measured
        // against a nearly empty set.
        ASSERT_GT(fonts[name].size(), 400u) << name;
    }
    int checked = 0;
    for (const auto& [code, table] : tables()) {
        for (const auto& [key, entry] : table) {
            for (const std::string& text : textsOf(entry)) {
                for (const unsigned unit : units(text)) {
                    // Counted once per UTF-16 unit, outside the loop over the fonts, so the floor
                    // at the end measures the amount of text and not text times four.
                    ++checked;
                    for (const auto& [font, glyphs] : fonts) {
                        EXPECT_TRUE(glyphs.count(unit))
                            << code << " " << key << ": " << font << " has no " << utf8(unit) << " (U+"
                            << std::hex << unit << std::dec << ")";
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 40000);
}

TEST(StringTables, EachLanguageWritesItsOwnTypography) {
    const std::string nbsp = "\u00A0";
    for (const auto& [code, table] : tables()) {
        for (const auto& [key, entry] : table) {
            for (const std::string& text : textsOf(entry)) {
                SCOPED_TRACE(code + " " + key + ": " + text);
                // Typewriter marks stand in for none of the languages' own.
                EXPECT_EQ(text.find('"'), std::string::npos) << "a straight double quote";
                EXPECT_EQ(text.find("..."), std::string::npos) << "three dots instead of an ellipsis";
                if (code == "de" || code == "fr" || code == "it") {
                    EXPECT_EQ(text.find('\''), std::string::npos) << "a straight apostrophe instead of ’";
                }
                if (code == "fr") {
                    // A French "!", "?", ":" or ";" follows a no-break space, so it never starts a line.
                    const std::vector<unsigned> u = units(text);
                    // Starts at the second unit because each mark is judged by the one before it.
                    for (std::size_t i = 1; i < u.size(); ++i) {
                        // A colon straight after a digit is exempt, so a time such as 12:30 needs
                        // no space.
                        const bool mark = u[i] == '!' || u[i] == '?' || u[i] == ';' ||
                                          (u[i] == ':' && !std::isdigit(static_cast<int>(u[i - 1])));
                        // In a run such as "?!" only the first mark needs the space; the later
                        // ones follow another mark.
                        if (mark && u[i - 1] != '!' && u[i - 1] != '?') {
                            EXPECT_EQ(u[i - 1], 0xA0u) << "no no-break space before " << utf8(u[i]);
                        }
                    }
                    // The loop looks only at the unit directly before the mark, so an ordinary
                    // space in front of the no-break one would get past it and still let the line
                    // break there.
                    EXPECT_EQ(count(text, " " + nbsp), 0u);
                }
            }
        }
    }
}

TEST(StringTables, EveryLanguageIsNamedInItsOwnWordsAndCanBeChosenInTheSettings) {
    const auto all = tables();
    pugi::xml_document menu;
    ASSERT_TRUE(menu.load_file((stage() / "data" / "scenes" / "main_menu.sg.xml").c_str()));
    const pugi::xml_node choice = menu.find_node(
        [](pugi::xml_node n) { return std::string(n.attribute("name").as_string()) == "language_choice"; });
    ASSERT_TRUE(choice) << "the settings panel has no choice of language";
    std::set<std::string> boxes;
    for (pugi::xml_node box : choice.children("checkbox")) {
        const std::string name = box.attribute("name").as_string();
        ASSERT_TRUE(name.starts_with("language_")) << name;
        // 9 is the length of "language_", which the assertion above has made sure of:
        // "language_de" gives "de".
        const std::string code = name.substr(9);
        boxes.insert(code);
        EXPECT_EQ(std::string(box.attribute("on_check").as_string()), "setLanguage:" + code);
    }
    for (const auto& [code, table] : all) {
        EXPECT_TRUE(boxes.count(code)) << code << " cannot be chosen in the settings";
        // Each language's name is written as its speakers write it, in every table alike.
        for (const auto& [other, names] : all) {
            ASSERT_TRUE(names.count("language." + code)) << other << " does not name " << code;
            // The language's own table is the reference, and every other table must repeat its
            // text exactly.
            EXPECT_EQ(names.at("language." + code).text, all.at(code).at("language." + code).text) << other;
        }
    }
    // The loop above has shown that each shipped language has a box, so a different size can only
    // mean a box for some other code.
    EXPECT_EQ(boxes.size(), all.size()) << "a box for a language the game does not ship";
}

TEST(StringTables, APriceTakesTheNounOfItsCountInEveryLanguage) {
    // The shop's tooltip, for the counts where the languages part ways: the word after the number.
    const std::int64_t counts[] = {0, 1, 2, 5, 11, 21, 22, 25, 101};
    struct Case {
        const char* language;
        std::vector<std::string> nouns; // one per count above
    } cases[] = {
        {"en", {"coins", "coin", "coins", "coins", "coins", "coins", "coins", "coins", "coins"}},
        {"de", {"Münzen", "Münze", "Münzen", "Münzen", "Münzen", "Münzen", "Münzen", "Münzen", "Münzen"}},
        {"fr", {"pièce", "pièce", "pièces", "pièces", "pièces", "pièces", "pièces", "pièces", "pièces"}},
        {"es",
         {"monedas", "moneda", "monedas", "monedas", "monedas", "monedas", "monedas", "monedas", "monedas"}},
        {"it", {"monete", "moneta", "monete", "monete", "monete", "monete", "monete", "monete", "monete"}},
        {"pl", {"monet", "moneta", "monety", "monet", "monet", "monet", "monety", "monet", "monet"}},
        {"ru", {"монет", "монета", "монеты", "монет", "монет", "монета", "монеты", "монет", "монета"}},
    };
    for (const Case& c : cases) {
        // A fresh folder for each language, so no text loaded for an earlier one can answer for
        // this one.
        DataFolder data;
        data.loadLocale(c.language,
                        (stage() / "data" / "locales" / (std::string(c.language) + ".plist.xml")).string());
        data.setLocale(c.language);
        // The index runs over counts and is used on nouns too, so a count added above needs a noun
        // at the same place in every language's list.
        for (std::size_t i = 0; i < std::size(counts); ++i) {
            const std::string text = data.translatePlural("price_is", counts[i]);
            const std::string number = std::to_string(counts[i]);
            // The text must end with the noun, so "1 coins" fails for "coin", and so would a full
            // stop after it. The space between number and noun may be ordinary or no-break.
            EXPECT_TRUE(text.ends_with(number + " " + c.nouns[i]) ||
                        text.ends_with(number + "\u00A0" + c.nouns[i]))
                << c.language << " " << counts[i] << ": " << text;
        }
    }
}
