// A data file that is there but is not well-formed XML (cut short, a wrong closing tag) gives the
// loader's empty result and one log line naming the file, the line and the parser's reason; a missing
// file stays silent. Scene and popup files, fonts and string tables are read through the same readers.
// (Fonts are read with Font::initFromFile, which the font cache uses, so that each load reads the file.)

#include <gtest/gtest.h>

#include <functional>

#include "app/Director.h"
#include "core/PropertyList.h"
#include "core/XMLElement.h"
#include "scene/DisplayObject.h"
#include "support/SceneFixture.h"
#include "text/Font.h"

namespace {

class BrokenXmlTest : public SceneFixture {
protected:
    // The log lines that report XML errors.
    static std::vector<std::string> xmlErrors(const LogCapture& log) {
        std::vector<std::string> found;
        for (const std::string& line : log.lines) {
            if (line.find("not well-formed XML") != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }
};

} // namespace

TEST_F(BrokenXmlTest, AFileThatDoesNotParseIsLoggedWithItsLineAndReason) {
    struct Case {
        const char* what;
        std::string file;
        std::function<void(const std::string&)> load;
    } cases[] = {
        {"scene", "scenes/menu.sg.xml",
         [](const std::string& file) {
             Ref<DisplayObject> scene = DisplayObject::make();
             scene->loadFromFile(file);
             EXPECT_TRUE(scene->children().empty());
         }},
        {"popup", "partials/popup.xml",
         [](const std::string& file) {
             auto scene = DisplayObject::make<Scene>();
             Director::setScene(scene);
             scene->showPopup(file);
         }},
        {"font", "fonts/body.xml", [](const std::string& file) { Font::initFromFile(file); }},
        {"string table", "locales/de.plist.xml",
         [this](const std::string& file) {
             Director::loadLocale("de", dataPath(file));
             Director::setLocale("de");
             EXPECT_EQ(Director::translateString("menu.play"), "menu.play");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cut off in the middle of the third line's tag.
        write(c.file, "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict><key>menu.play</key><str");
        LogCapture log;
        c.load(c.file);
        const std::vector<std::string> errors = xmlErrors(log);
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(log.lines);
        EXPECT_EQ(errors[0].rfind(dataPath(c.file) + ":3: not well-formed XML: ", 0), 0u) << errors[0];

        // A closing tag that does not match, on line 5.
        write(c.file, "<?xml version=\"1.0\"?>\n<plist>\n<dict>\n<key>a</key>\n</array>\n</plist>\n");
        LogCapture again;
        c.load(c.file);
        const std::vector<std::string> mismatch = xmlErrors(again);
        ASSERT_EQ(mismatch.size(), 1u) << ::testing::PrintToString(again.lines);
        EXPECT_EQ(mismatch[0].rfind(dataPath(c.file) + ":5: not well-formed XML: ", 0), 0u) << mismatch[0];
        EXPECT_GT(mismatch[0].size(), (dataPath(c.file) + ":5: not well-formed XML: \n").size())
            << "with a reason";

        // A missing file: nothing about XML.
        std::filesystem::remove(dataPath(c.file));
        LogCapture missing;
        c.load(c.file);
        EXPECT_TRUE(xmlErrors(missing).empty()) << ::testing::PrintToString(missing.lines);
    }
}

TEST(XmlErrorLine, CountsLinesUpToTheParsersOffset) {
    const std::string text = "a\nb\n\nc";
    EXPECT_EQ(KSXmlErrorLine("f.xml", text, 0, "why"), "f.xml:1: not well-formed XML: why");
    EXPECT_EQ(KSXmlErrorLine("f.xml", text, 2, "why"), "f.xml:2: not well-formed XML: why");
    EXPECT_EQ(KSXmlErrorLine("f.xml", text, 5, "why"), "f.xml:4: not well-formed XML: why");
    EXPECT_EQ(KSXmlErrorLine("f.xml", text, 99, "why"), "f.xml:4: not well-formed XML: why")
        << "held to the text";
    EXPECT_EQ(KSXmlErrorLine("f.xml", text, -1, "why"), "f.xml:1: not well-formed XML: why");
}
