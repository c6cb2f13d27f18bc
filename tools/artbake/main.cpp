// artbake: the build-time helper of the picture pipeline.
//
//   artbake frames SOURCE SHEET.png OUT.png...      cut a rendered sheet into equal frames, side by side,
//                                                  bleed their transparent edges and write them
//   artbake tile IN.png COLUMNS ROWS OUT.png        repeat a picture over a grid (with the same bleed)
//   artbake vision KIND IN.png OUT.png              how a picture looks with protanopia, deuteranopia or
//                                                  tritanopia
//   artbake palette COLOUR...                       the closest pair of colours for each kind of vision;
//                                                  a colour is #RRGGBB or a ball's PNG (the mean colour
//                                                  of its body, between symbol and outline)
//   artbake sheet OUT.png W H #RRGGBB [X Y IN.png]...  a contact sheet: pictures drawn over a plain ground;
//                                                  IN.png@W,H,C draws a nine-patch stretched to W x H
//                                                  with corner C, as the engine's Image9 does
//   artbake board OUT.png GFX_DIR LAYOUT.txt         a game screen preview: the background, and a board at
//                                                  (36, 216) with cells, frame tiles, balls and locks
//   artbake zoom FACTOR IN.png OUT.png              enlarge without filtering, to inspect single pixels
//
// Every failure prints one line naming the file concerned and ends with status 1.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Bleed.h"
#include "ColourVision.h"
#include "FrameLayout.h"
#include "Picture.h"

namespace {
// Where a ball's body shows in its 56 x 56 picture: the ring between its symbol and its outline.
constexpr double BALL_CENTRE_X = 28;
constexpr double BALL_CENTRE_Y = 27;
constexpr double BALL_BODY_INNER = 14;
constexpr double BALL_BODY_OUTER = 19;

int fail(const std::string& message) {
    std::fprintf(stderr, "artbake: %s\n", message.c_str());
    return 1;
}

bool parseInt(const std::string& text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || v < 0 || v > 1 << 16) {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

bool parseOffset(const std::string& text, int& out) {
    if (!text.empty() && text[0] == '-') {
        if (!parseInt(text.substr(1), out)) {
            return false;
        }
        out = -out;
        return true;
    }
    return parseInt(text, out);
}

bool parseHex(const std::string& text, std::uint32_t& out) {
    if (text.size() != 7 || text[0] != '#') {
        return false;
    }
    char* end = nullptr;
    out = static_cast<std::uint32_t>(std::strtoul(text.c_str() + 1, &end, 16));
    return *end == '\0';
}

int writeBled(Picture picture, const std::string& path) {
    bleedTransparentEdges(picture);
    const std::string error = savePicture(path, picture);
    return error.empty() ? 0 : fail("cannot write " + path + ": " + error);
}

int frames(const std::vector<std::string>& args) {
    if (args.size() < 3) {
        return fail("frames needs SOURCE SHEET.png OUT.png...");
    }
    const std::string& source = args[0];
    std::string error;
    const auto sheet = loadPicture(args[1], &error);
    if (!sheet) {
        return fail(source + ": the rendered picture is unreadable (" + error + ")");
    }
    const int count = static_cast<int>(args.size()) - 2;
    if (sheet->width % count != 0) {
        return fail(source + ": " + std::to_string(sheet->width) +
                    " pixels wide, which does not split into " + std::to_string(count) + " equal frames");
    }
    bool visible = false;
    for (const std::uint32_t p : sheet->pixels) {
        visible = visible || (p >> 24) != 0;
    }
    if (!visible) {
        return fail(source + ": renders no visible pixel");
    }
    const int w = sheet->width / count;
    for (int i = 0; i < count; ++i) {
        if (const int status =
                writeBled(sheet->crop(i * w, 0, w, sheet->height), args[static_cast<std::size_t>(i) + 2])) {
            return status;
        }
    }
    return 0;
}

int tile(const std::vector<std::string>& args) {
    int columns = 0;
    int rows = 0;
    if (args.size() != 4 || !parseInt(args[1], columns) || !parseInt(args[2], rows) || columns == 0 ||
        rows == 0) {
        return fail("tile needs IN.png COLUMNS ROWS OUT.png");
    }
    std::string error;
    const auto in = loadPicture(args[0], &error);
    if (!in) {
        return fail(error);
    }
    Picture out(in->width * columns, in->height * rows);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            for (int row = 0; row < in->height; ++row) {
                for (int col = 0; col < in->width; ++col) {
                    out.at(x * in->width + col, y * in->height + row) = in->at(col, row);
                }
            }
        }
    }
    return writeBled(out, args[3]);
}

bool parseVision(const std::string& name, Vision& out) {
    for (const Vision v : {Vision::normal, Vision::protanopia, Vision::deuteranopia, Vision::tritanopia}) {
        if (visionName(v) == name) {
            out = v;
            return true;
        }
    }
    return false;
}

int vision(const std::vector<std::string>& args) {
    Vision kind = Vision::normal;
    if (args.size() != 3 || !parseVision(args[0], kind)) {
        return fail("vision needs normal|protanopia|deuteranopia|tritanopia IN.png OUT.png");
    }
    std::string error;
    auto picture = loadPicture(args[1], &error);
    if (!picture) {
        return fail(error);
    }
    for (std::uint32_t& p : picture->pixels) {
        p = (p & 0xFF000000u) | simulateVision(p, kind);
    }
    const std::string written = savePicture(args[2], *picture);
    return written.empty() ? 0 : fail("cannot write " + args[2] + ": " + written);
}

int palette(const std::vector<std::string>& args) {
    if (args.size() < 2) {
        return fail("palette needs two or more colours");
    }
    std::vector<std::uint32_t> colours;
    for (const std::string& a : args) {
        std::uint32_t c = 0;
        if (!parseHex(a, c)) {
            std::string error;
            const auto picture = loadPicture(a, &error);
            if (!picture) {
                return fail(error);
            }
            c = meanRingColour(*picture, BALL_CENTRE_X, BALL_CENTRE_Y, BALL_BODY_INNER, BALL_BODY_OUTER);
        }
        colours.push_back(c);
        std::printf("%-40s #%06X\n", a.c_str(), c);
    }
    for (const Vision v : {Vision::normal, Vision::protanopia, Vision::deuteranopia, Vision::tritanopia}) {
        const PairDifference p = closestPair(colours, v);
        std::printf("%-13s closest: %s and %s, CIEDE2000 %.1f\n", std::string(visionName(v)).c_str(),
                    args[p.first].c_str(), args[p.second].c_str(), p.difference);
    }
    return 0;
}

int zoom(const std::vector<std::string>& args) {
    int factor = 0;
    if (args.size() != 3 || !parseInt(args[0], factor) || factor == 0) {
        return fail("zoom needs FACTOR IN.png OUT.png");
    }
    std::string error;
    const auto in = loadPicture(args[1], &error);
    if (!in) {
        return fail(error);
    }
    Picture out(in->width * factor, in->height * factor);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            out.at(x, y) = in->at(x / factor, y / factor);
        }
    }
    const std::string written = savePicture(args[2], out);
    return written.empty() ? 0 : fail("cannot write " + args[2] + ": " + written);
}

// A nine-patch picture drawn at w x h with corner c: corners kept, edges and middle stretched; the
// picture is cut in bands of c x (its width / its width) like the engine's Image9 (nearest sampling).
Picture ninePatch(const Picture& in, int w, int h, int c) {
    Picture out(w, h);
    const double s = static_cast<double>(c) / in.width; // band size as a fraction of the picture
    const double band = s * in.width;
    const auto source = [&](int at, int size, int src) {
        // screen coordinate -> picture coordinate along one axis
        if (at < c) {
            return static_cast<double>(at) * band / c;
        }
        if (at >= size - c) {
            return src - band + static_cast<double>(at - (size - c)) * band / c;
        }
        return band + (static_cast<double>(at - c) + 0.5) * (src - 2 * band) / (size - 2 * c);
    };
    for (int y = 0; y < h; ++y) {
        const int sy = std::min(in.height - 1, static_cast<int>(source(y, h, in.height)));
        for (int x = 0; x < w; ++x) {
            const int sx = std::min(in.width - 1, static_cast<int>(source(x, w, in.width)));
            out.at(x, y) = in.at(sx, sy);
        }
    }
    return out;
}

int sheet(const std::vector<std::string>& args) {
    int w = 0;
    int h = 0;
    std::uint32_t ground = 0;
    if (args.size() < 4 || (args.size() - 4) % 3 != 0 || !parseInt(args[1], w) || !parseInt(args[2], h) ||
        !parseHex(args[3], ground)) {
        return fail("sheet needs OUT.png W H #RRGGBB [X Y IN.png]...");
    }
    Picture out(w, h, 0xFF000000u | ground);
    for (std::size_t i = 4; i < args.size(); i += 3) {
        int x = 0;
        int y = 0;
        if (!parseOffset(args[i], x) || !parseOffset(args[i + 1], y)) {
            return fail("bad position " + args[i] + " " + args[i + 1]);
        }
        std::string file = args[i + 2];
        int nine[3] = {0, 0, 0};
        if (const auto at = file.find('@'); at != std::string::npos) {
            if (std::sscanf(file.c_str() + at + 1, "%d,%d,%d", &nine[0], &nine[1], &nine[2]) != 3) {
                return fail("bad nine-patch size in " + file);
            }
            file.resize(at);
        }
        std::string error;
        const auto picture = loadPicture(file, &error);
        if (!picture) {
            return fail(error);
        }
        drawOver(out, nine[2] > 0 ? ninePatch(*picture, nine[0], nine[1], nine[2]) : *picture, x, y);
    }
    const std::string written = savePicture(args[0], out);
    return written.empty() ? 0 : fail("cannot write " + args[0] + ": " + written);
}

// A board layout: three blocks of equal lines separated by an empty line: the map ('0' no cell, '1' a
// cell, '2' one plate, '3' two plates), the balls ('0' none, else the type character) and the locks
// ('0' or '1').
int board(const std::vector<std::string>& args) {
    if (args.size() != 3) {
        return fail("board needs OUT.png GFX_DIR LAYOUT.txt");
    }
    const std::string& gfx = args[1];
    std::ifstream in(args[2]);
    if (!in) {
        return fail("cannot read " + args[2]);
    }
    std::vector<std::vector<std::string>> blocks(1);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
            blocks.emplace_back();
        } else {
            blocks.back().push_back(line);
        }
    }
    const std::vector<std::string>& map = blocks[0];
    if (map.empty()) {
        return fail(args[2] + ": no map");
    }
    const int rows = static_cast<int>(map.size());
    const int columns = static_cast<int>(map[0].size());
    const auto char_at = [&](std::size_t block, int x, int y) {
        if (block >= blocks.size() || y >= static_cast<int>(blocks[block].size()) ||
            x >= static_cast<int>(blocks[block][static_cast<std::size_t>(y)].size())) {
            return '0';
        }
        return blocks[block][static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    };
    std::vector<bool> cells(static_cast<std::size_t>(columns * rows));
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            cells[static_cast<std::size_t>(y * columns + x)] = char_at(0, x, y) != '0';
        }
    }
    const auto load = [&](const std::string& name) -> std::optional<Picture> {
        return loadPicture(gfx + "/" + name);
    };
    constexpr int CELL = 56;
    // where the board's cell (0, 0) lies on the screen; the frame's ring starts one cell further out
    constexpr int LEFT = 36 - CELL;
    constexpr int TOP = 216 - CELL;
    Picture out(1024, 768, 0xFF000000u);
    if (auto ground = load("ui/game_background.png")) {
        drawOver(out, *ground, 0, 0);
    }
    const std::vector<FrameFlags> frame = layFrame(cells, columns, rows);
    std::vector<Picture> tiles;
    for (const char* file : FRAME_TILE_FILES) {
        auto tile = load(std::string("board/frame/") + file);
        if (!tile) {
            return fail("missing board/frame/" + std::string(file));
        }
        tiles.push_back(*tile);
    }
    for (int x = -1; x <= columns; ++x) {
        for (int y = -1; y <= rows; ++y) {
            const FrameFlags& f = frame[static_cast<std::size_t>((y + 1) * (columns + 2) + x + 1)];
            for (int t = 0; t < FRAME_TILE_COUNT; ++t) {
                if (f[static_cast<std::size_t>(t)]) {
                    drawOver(out, tiles[static_cast<std::size_t>(t)], LEFT + (x + 1) * CELL,
                             TOP + (y + 1) * CELL);
                }
            }
        }
    }
    const char* cell_files[] = {"board/cell.png", "board/cell_plate1.png", "board/cell_plate2.png"};
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            const char m = char_at(0, x, y);
            if (m < '1' || m > '3') {
                continue;
            }
            const auto picture = load(cell_files[m - '1']);
            if (!picture) {
                return fail(std::string("missing ") + cell_files[m - '1']);
            }
            const int px = LEFT + (x + 1) * CELL;
            const int py = TOP + (y + 1) * CELL;
            drawOver(out, *picture, px, py);
            const char b = char_at(1, x, y);
            if (b != '0') {
                const auto shadow = load("balls/shadow.png");
                // A ball with several frames shows its first.
                auto ball = load(std::string("balls/") + b + ".png");
                for (const char* first : {"_0.png", "_00.png"}) {
                    if (!ball) {
                        ball = load(std::string("balls/") + b + first);
                    }
                }
                if (!shadow || !ball) {
                    return fail(std::string("missing the picture of ball ") + b);
                }
                drawOver(out, *shadow, px, py);
                drawOver(out, *ball, px, py);
            }
            if (char_at(2, x, y) != '0') {
                if (auto lock = load("board/lock.png")) {
                    drawOver(out, *lock, px, py);
                }
            }
        }
    }
    const std::string written = savePicture(args[0], out);
    return written.empty() ? 0 : fail("cannot write " + args[0] + ": " + written);
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return fail("usage: artbake frames|tile|vision|palette|sheet|board|zoom ...");
    }
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "frames") {
        return frames(args);
    }
    if (command == "tile") {
        return tile(args);
    }
    if (command == "vision") {
        return vision(args);
    }
    if (command == "palette") {
        return palette(args);
    }
    if (command == "sheet") {
        return sheet(args);
    }
    if (command == "board") {
        return board(args);
    }
    if (command == "zoom") {
        return zoom(args);
    }
    return fail("unknown command " + command);
}
