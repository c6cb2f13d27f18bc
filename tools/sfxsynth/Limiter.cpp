#include "Limiter.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "AudioBuffer.h"
#include "Dsp.h"

namespace sfx {

double limit(AudioBuffer& audio, const LimiterParams& params, bool loop) {
    const long n = static_cast<long>(audio.frames());
    if (n == 0)
        return 1.0;
    const double ceiling = dbToGain(params.ceiling_db);
    const long window = std::max(1L, secondsToFrames(params.lookahead));
    const double recovery = 1.0 / std::max(1.0, params.release * SAMPLE_RATE);

    // Positions run over [first, last): one extra stretch on each side of the buffer. For a loop
    // that stretch is the other end of the ring, long enough for the gain at the seam to be what
    // it would be in the middle of a repeated playback; otherwise it is silence.
    const long pad = loop ? window + secondsToFrames(params.release) + 1 : window;
    const long first = -pad, last = n + pad;
    const std::size_t count = static_cast<std::size_t>(last - first);
    auto frame_at = [&](long i) -> long {
        if (loop)
            return ((i % n) + n) % n;
        return i >= 0 && i < n ? i : -1;
    };

    // Needed gain per position: at most ceiling / |peak of the frame|.
    std::vector<double> need(count, 1.0);
    for (std::size_t p = 0; p < count; ++p) {
        long f = frame_at(first + static_cast<long>(p));
        if (f < 0)
            continue;
        double peak = 0.0;
        for (int c = 0; c < audio.channels(); ++c)
            peak = std::max(peak, static_cast<double>(std::fabs(audio.data(c)[f])));
        if (peak > ceiling)
            need[p] = ceiling / peak;
    }

    // 1. Look-ahead minimum: h[p] = min need[p … p+window−1] (monotonic queue; beyond the end 1).
    // 2. Release: r[p] = min(h[p], r[p−1] + recovery).
    // 3. Smoothing: g[p] = mean r[p−window+1 … p]. Each r in that mean is at most need[p], as each
    //    one's look-ahead covers p; so g[p] <= need[p] and the ceiling holds.
    auto need_at = [&](std::size_t p) { return p < count ? need[p] : 1.0; };
    std::vector<double> released(count, 1.0);
    std::deque<std::size_t> queue;
    const std::size_t w = static_cast<std::size_t>(window);
    for (std::size_t q = 0; q + 1 < w; ++q) {
        while (!queue.empty() && need_at(queue.back()) >= need_at(q))
            queue.pop_back();
        queue.push_back(q);
    }
    double r = 1.0;
    for (std::size_t p = 0; p < count; ++p) {
        std::size_t q = p + w - 1;
        while (!queue.empty() && need_at(queue.back()) >= need_at(q))
            queue.pop_back();
        queue.push_back(q);
        while (queue.front() < p)
            queue.pop_front();
        r = std::min(need_at(queue.front()), r + recovery);
        released[p] = r;
    }

    double lowest = 1.0, sum = 0.0;
    std::vector<double> gain(static_cast<std::size_t>(n), 1.0);
    for (std::size_t p = 0; p < count; ++p) {
        sum += released[p];
        if (p >= w)
            sum -= released[p - w];
        long i = first + static_cast<long>(p);
        if (i >= 0 && i < n) { // p >= pad >= window, so the mean is over a full window
            double g = std::min(1.0, sum / static_cast<double>(window));
            gain[static_cast<std::size_t>(i)] = g;
            lowest = std::min(lowest, g);
        }
    }
    for (int c = 0; c < audio.channels(); ++c) {
        float* d = audio.data(c);
        for (long i = 0; i < n; ++i)
            d[i] = static_cast<float>(d[i] * gain[static_cast<std::size_t>(i)]);
    }
    return lowest;
}

} // namespace sfx
