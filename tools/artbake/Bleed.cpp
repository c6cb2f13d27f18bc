/*
 * Spreads colour outwards as a breadth-first flood over the eight neighbours of each pixel. A scan
 * finds the first ring, then each round computes the ring's colours from the weights, writes them
 * back and gathers the uncoloured neighbours as the next ring. The weight table carries the state
 * between rounds: a non-zero entry means the pixel can lend its colour. The flood ends when a
 * round finds no new pixel.
 */
#include "Bleed.h"

#include <vector>

void bleedTransparentEdges(Picture& picture) {
    const int w = picture.width;
    const int h = picture.height;
    const auto index = [w](int x, int y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x;
    };
    // Weight of each pixel as a colour source: its alpha while visible, 1 once a ring has coloured it,
    // 0 while it has no colour yet.
    std::vector<std::uint32_t> weight(picture.pixels.size());
    std::vector<std::size_t> ring;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            weight[index(x, y)] = picture.at(x, y) >> 24;
        }
    }
    const auto has_source = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx;
                const int ny = y + dy;
                if ((dx != 0 || dy != 0) && nx >= 0 && ny >= 0 && nx < w && ny < h &&
                    weight[index(nx, ny)] > 0) {
                    return true;
                }
            }
        }
        return false;
    };
    // Only pixels that touch a visible one start the flood. With no visible pixel, or an empty
    // picture, the ring stays empty and nothing is written.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (weight[index(x, y)] == 0 && has_source(x, y)) {
                ring.push_back(index(x, y));
            }
        }
    }
    std::vector<std::uint32_t> colours;
    // Keeps a pixel that borders several ring pixels from entering the next ring more than once.
    // The first ring needs no marks, because its weights are already 1 when the next ring is
    // gathered.
    std::vector<std::uint8_t> queued(picture.pixels.size(), 0);
    while (!ring.empty()) {
        colours.assign(ring.size(), 0);
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const int x = static_cast<int>(ring[i] % static_cast<std::size_t>(w));
            const int y = static_cast<int>(ring[i] / static_cast<std::size_t>(w));
            std::uint64_t sum[3] = {0, 0, 0};
            std::uint64_t total = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) {
                        continue;
                    }
                    const std::uint32_t wt = weight[index(nx, ny)];
                    if (wt == 0) {
                        continue;
                    }
                    const std::uint32_t p = picture.at(nx, ny);
                    sum[0] += wt * ((p >> 16) & 0xFF);
                    sum[1] += wt * ((p >> 8) & 0xFF);
                    sum[2] += wt * (p & 0xFF);
                    total += wt;
                }
            }
            // Rounds to nearest. A ring pixel has at least one weighted neighbour, so total is
            // never zero. Neighbours with alpha 255 and red 200, and alpha 85 and red 100, give
            // 59500 / 340 = 175, nearer the more opaque one.
            const auto channel = [&](int c) {
                return static_cast<std::uint32_t>((sum[c] + total / 2) / total);
            };
            colours[i] = (channel(0) << 16) | (channel(1) << 8) | channel(2);
        }
        // Colour the whole ring at once, so that pixels of one ring do not feed each other.
        for (std::size_t i = 0; i < ring.size(); ++i) {
            // The top byte of the new value is 0, so the pixel stays fully transparent.
            picture.pixels[ring[i]] = colours[i];
            weight[ring[i]] = 1;
        }
        std::vector<std::size_t> next;
        for (const std::size_t at : ring) {
            const int x = static_cast<int>(at % static_cast<std::size_t>(w));
            const int y = static_cast<int>(at / static_cast<std::size_t>(w));
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) {
                        continue;
                    }
                    const std::size_t n = index(nx, ny);
                    if (weight[n] == 0 && queued[n] == 0) {
                        queued[n] = 1;
                        next.push_back(n);
                    }
                }
            }
        }
        ring.swap(next);
    }
}
