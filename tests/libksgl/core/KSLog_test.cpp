/*
 * Checks the text KSFormat makes from a format and typed arguments, then the lines KSLog hands on
 * through LogCapture. Numbers follow the printf rules for width, precision and padding, while %@
 * writes a value's own description. Arguments that are missing or of another type than the
 * directive still give defined text.
 */
#include "core/KSLog.h"

#include <gtest/gtest.h>

#include "core/Color.h"
#include "core/KSGeometry.h"
#include "core/PropertyList.h"
#include "support/TestSupport.h"

TEST(KSFormat, Directives) {
    struct Case {
        // Filled while the table is built, so every format call has run before the first
        // comparison. In the table, the char16_t 0x4E9 becomes the two UTF-8 bytes D3 A9, a zero
        // character adds nothing, and the colour 0xFF102030 prints with its alpha last.
        std::string got;
        const char* expected;
    } cases[] = {
        {KSFormat("%i items", 3), "3 items"},
        {KSFormat("%d/%d", -4, 5u), "-4/5"},
        {KSFormat("%02d:%02d", 3, 7), "03:07"},
        {KSFormat("%5i|%-5i|", 42, 42), "   42|42   |"},
        {KSFormat("%f", 1.5), "1.500000"},
        {KSFormat("%.2f", 2.0f / 3.0f), "0.67"},
        {KSFormat("%fx%f", 1024.0f, 768.0f), "1024.000000x768.000000"},
        {KSFormat("%s and %@", "C text", std::string("string")), "C text and string"},
        {KSFormat("%c%c", 'o', char16_t{0x4E9}), "o\xD3\xA9"},
        {KSFormat("KEYDOWN: %s %c", "a", char16_t{0}), "KEYDOWN: a "},
        {KSFormat("100%% sure"), "100% sure"},
        {KSFormat("%@ and %@", 12, 2.5), "12 and 2.5"},
        {KSFormat("%@", KSMakeRect(1, 2, 3, 4)), "{{1, 2}, {3, 4}}"},
        {KSFormat("%@", KSMakeColor(0xFF102030u)), "102030ff"},
        {KSFormat("%@", PlistValue("text")), "text"},
        {KSFormat("%ld %lu %lld", 5L, 6UL, 7LL), "5 6 7"},
        {KSFormat("%x %X", 255, 255u), "ff FF"},
        {KSFormat("missing %i and %@.", 1), "missing 1 and ."},
        {KSFormat("%-6s|%6s", "ab", "cd"), "ab    |    cd"},
        {KSFormat("%i", "12"), "12"}, // a mismatched argument is written as it is
        {KSFormat("trailing %"), "trailing %"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(KSFormat, ObjectsUseTheirDescription) {
    auto dictionary = std::make_shared<PlistDictionary>();
    dictionary->set("a", 1);
    dictionary->set("b", "x");
    EXPECT_EQ(KSFormat("sizes: %@", PlistValue(dictionary)), "sizes: {a = 1; b = x; }");
    Ref<KSPointValue> point = KSPointValue::initWithPoint(KSMakePoint(2, 3));
    EXPECT_EQ(KSFormat("%@", point), "{2, 3}");
    // An empty reference must not be followed for a description; it prints as "(null)".
    Ref<KSPointValue> none;
    EXPECT_EQ(KSFormat("%@", none), "(null)");
}

TEST(KSLog, HookReceivesEachLineOnceWithOneLineEnd) {
    LogCapture log;
    KSLog("one %i", 1);
    // This text brings its own line end, and no second one may be added.
    KSLog("two\n");
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], "one 1\n");
    EXPECT_EQ(log.lines[1], "two\n");
}
