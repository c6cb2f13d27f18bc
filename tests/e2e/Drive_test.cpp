// The real game driven headless by a script, as a player would play it.

#include <SDL_image.h>
#include <cstring>
#include <gtest/gtest.h>

#include "support/Process.h"
#include "support/TestSupport.h"

namespace {
std::string readScript(const std::string& name, const std::string& shot) {
    std::FILE* f = std::fopen((std::string(QM_E2E_SCRIPTS) + "/" + name).c_str(), "r");
    std::string text;
    char buffer[4096];
    std::size_t n;
    while (f != nullptr && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        text.append(buffer, n);
    }
    if (f != nullptr) {
        std::fclose(f);
    }
    std::size_t at = text.find("SHOT");
    if (at != std::string::npos) {
        text.replace(at, 4, shot);
    }
    return text;
}

std::uint32_t pixelOf(SDL_Surface* s, int x, int y) {
    auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
    Uint32 raw = 0;
    std::memcpy(&raw, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(raw, s->format, &r, &g, &b);
    return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}
} // namespace

TEST(Drive, DemonstrationScreenPopupOpensAndCloses) {
    TempDir home;
    std::string shot = home.file("popup.png");
    std::string script = home.file("demo.drive");
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        std::fputs(readScript("demo.drive", shot).c_str(), f);
        std::fclose(f);
    }
    ProcessResult run = runProcess(std::string(QM_STAGE_DIR) + "/quillmoor-drive", {script}, QM_STAGE_DIR,
                                   {"XDG_DATA_HOME=" + home.path()});
    ASSERT_EQ(run.exit_code, 0) << run.out;
    std::vector<std::string> lines = outputLines(run.out);
    ASSERT_EQ(lines.size(), 7u) << run.out;
    EXPECT_EQ(lines[0], R"({"class": "BaseScene", "state": "default", "popup": null, "queue": []})");
    EXPECT_NE(lines[1].find(R"("name": "ball", "class": "Sprite")"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], R"({"class": "BaseScene", "state": "default", "popup": "data/partials/demo_popup.xml", "queue": []})");
    EXPECT_EQ(lines[3], "{\"shot\": \"" + shot + "\", \"width\": 1024, \"height\": 768}");
    EXPECT_EQ(lines[4], lines[0]); // closed and removed
    EXPECT_EQ(lines[5], R"({"error": "unknown command: bogus"})");
    EXPECT_EQ(lines[6], R"({"error": "no object named nothing"})");

    SDL_Surface* picture = IMG_Load(shot.c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->w, 1024);
    EXPECT_EQ(picture->h, 768);
    // The popup's box (cream) over the dimmed sky; its close button (green) at its foot.
    EXPECT_EQ(pixelOf(picture, 512, 300), 0xF3E7CFu);
    EXPECT_EQ(pixelOf(picture, 512, 464), 0x7D8F5Au);
    EXPECT_EQ(pixelOf(picture, 20, 20), 0x637A7Du); // 9fc4c9 under black at alpha 0x60
    SDL_FreeSurface(picture);
}
