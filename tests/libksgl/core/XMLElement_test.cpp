/*
 * Parses XML from fixture files, temporary files and strings in memory, and checks the tree that
 * comes back: element names, ordered attributes and child elements. Input that cannot be read or
 * parsed yields an element with an empty name and empty lists instead of a null pointer, so the
 * result can be walked without a null test. Attribute lookup is pinned down as well: find tells an
 * absent name from an empty value, and get falls back just for the absent one.
 */
#include "core/XMLElement.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

TEST(XMLElement, BuildsNamesAttributesAndChildrenInDocumentOrder) {
    auto root = XMLElement::initWithFile(std::string(QM_FIXTURES_DIR) + "/xml/screen.sg.xml");
    EXPECT_EQ(root->name(), "scene");
    EXPECT_EQ(root->attributes().get("name"), "menu");
    ASSERT_EQ(root->children().size(), 3u); // text and the processing instruction are dropped
    EXPECT_EQ(root->children()[0]->name(), "image");
    EXPECT_EQ(root->children()[1]->name(), "button");
    EXPECT_EQ(root->children()[2]->name(), "text");

    const XMLAttributes& image = root->children()[0]->attributes();
    // Walking the list shows the order of the attributes, which lookups by name would not reveal.
    std::vector<std::string> names;
    for (const auto& [name, value] : image) {
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"name", "file", "color"}));
    // XML does not allow a bare ampersand in an attribute value, so the file holds it escaped and
    // the parser has to decode it.
    EXPECT_EQ(root->children()[1]->attributes().get("text"), "Play & win");
    ASSERT_EQ(root->children()[1]->children().size(), 1u);
    EXPECT_EQ(root->children()[1]->children()[0]->attributes().get("color"), "c0c0c0");
}

TEST(XMLElement, ElementWithoutAttributesOrChildrenHasEmptyLists) {
    auto text = XMLElement::initWithFile(std::string(QM_FIXTURES_DIR) + "/xml/screen.sg.xml")->children()[2];
    EXPECT_TRUE(text->children().empty());
    EXPECT_EQ(text->attributes().size(), 1u);
    auto bare = XMLElement::initWithString("<a/>");
    EXPECT_EQ(bare->name(), "a");
    EXPECT_TRUE(bare->attributes().empty());
    EXPECT_TRUE(bare->children().empty());
}

TEST(XMLElement, MissingEmptyOrBrokenFilesGiveAnEmptyElement) {
    TempDir dir;
    std::FILE* f = std::fopen(dir.file("empty.xml").c_str(), "w");
    std::fclose(f);
    f = std::fopen(dir.file("broken.xml").c_str(), "w");
    std::fputs("<scene><image name=\"a\"></scene>", f);
    std::fclose(f);
    // The paths stand for a file that does not exist, one of zero bytes, one whose image element
    // is never closed, and a directory in place of a file.
    for (const std::string& path :
         {dir.file("missing.xml"), dir.file("empty.xml"), dir.file("broken.xml"), dir.path()}) {
        auto element = XMLElement::initWithFile(path);
        ASSERT_TRUE(element) << path;
        EXPECT_EQ(element->name(), "") << path;
        EXPECT_TRUE(element->children().empty()) << path;
        EXPECT_TRUE(element->attributes().empty()) << path;
    }
}

TEST(XMLElement, AttributesTellPresentEmptyAndMissingNamesApart) {
    auto element = XMLElement::initWithString(R"(<a first="1" empty="" last="3"/>)");
    XMLAttributes attributes = element->attributes();
    ASSERT_NE(attributes.find("empty"), nullptr);
    EXPECT_EQ(*attributes.find("empty"), "");
    EXPECT_EQ(attributes.get("empty", "fallback"), "") << "present though empty: not the fallback";
    EXPECT_EQ(attributes.get("last", "fallback"), "3");
    EXPECT_EQ(attributes.get("missing", "fallback"), "fallback");
    EXPECT_EQ(attributes.find("missing"), nullptr);
    EXPECT_FALSE(attributes.contains("firs")) << "whole names only";
    EXPECT_FALSE(attributes.contains("First")) << "names are case-sensitive";
    // Setting a name that is there replaces its value in its place; a new name goes last.
    attributes.set("first", "9");
    attributes.set("added", "x");
    std::vector<std::pair<std::string, std::string>> entries(attributes.begin(), attributes.end());
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, std::string>>{
                           {"first", "9"}, {"empty", ""}, {"last", "3"}, {"added", "x"}}));
}

TEST(XMLElement, DeepNestingDoesNotOverflow) {
    std::string text;
    for (int i = 0; i < 100000; ++i) {
        text += "<a>";
    }
    for (int i = 0; i < 100000; ++i) {
        text += "</a>";
    }
    // Each element holds the next as its child, so the tree is 100000 levels deep. Neither parsing
    // it nor releasing it when root goes out of scope may use a stack frame per level.
    auto root = XMLElement::initWithString(text);
    EXPECT_EQ(root->name(), "a");
}
