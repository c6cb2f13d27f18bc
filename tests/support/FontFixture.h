#pragma once
// A small bitmap font written into a fixture's data folder: glyphs for "A", "V", "B", space and the
// replacement character, each 8 × 10 on a 64 × 32 page, with a kerning pair A→V of −2.

#include <string>

#include "render/Bitmap.h"
#include "support/SceneFixture.h"

inline void writeTestFont(SceneFixture& fixture, const std::string& relative = "fonts/test.xml") {
    auto page = Bitmap::init_empty(KSMakeSize(64, 32));
    std::fill(page->getPixels(), page->getPixels() + 64 * 32, 0xFFFFFFFFu);
    std::string folder = relative.substr(0, relative.rfind('/'));
    KSCreateDirectories(fixture.dataPath(folder));
    ASSERT_EQ(page->saveToFile(fixture.dataPath(folder + "/test_0.png")), "");
    fixture.writePublic(relative, R"(<font>
      <info face="Test" size="10"/>
      <common lineHeight="12" base="9"/>
      <pages><page id="0" file="test_0.png"/></pages>
      <chars>
        <char id="65" x="10" y="20" width="8" height="12" xoffset="1" yoffset="2" xadvance="10" page="0"/>
        <char id="86" x="20" y="0" width="8" height="10" xoffset="0" yoffset="0" xadvance="9" page="0"/>
        <char id="66" x="30" y="0" width="8" height="10" xoffset="0" yoffset="0" xadvance="8" page="0"/>
        <char id="32" x="40" y="0" width="1" height="1" xoffset="0" yoffset="0" xadvance="4" page="0"/>
        <char id="65533" x="50" y="0" width="6" height="10" xoffset="0" yoffset="0" xadvance="7" page="0"/>
      </chars>
      <kernings><kerning first="65" second="86" amount="-2"/><kerning first="999" second="65" amount="5"/></kernings>
    </font>)");
}
