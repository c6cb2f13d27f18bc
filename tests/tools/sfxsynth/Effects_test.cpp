// The echo and the reverb: the loop fold relies on their tails ending when they say they do.
#include "Echo.h"

#include <cmath>
#include <gtest/gtest.h>

#include "AudioBuffer.h"
#include "Dsp.h"
#include "Reverb.h"

namespace sfx {
namespace {

double peakFrom(const AudioBuffer& a, std::size_t from, std::size_t to) {
    double p = 0.0;
    for (int c = 0; c < a.channels(); ++c)
        for (std::size_t i = from; i < std::min(to, a.frames()); ++i)
            p = std::max(p, static_cast<double>(std::fabs(a.at(c, i))));
    return p;
}

TEST(Reverb, TailEndsByItsTailLength) {
    for (double size : {0.2, 0.6, 0.9}) {
        ReverbParams p;
        p.size = size;
        p.predelay = 0.02;
        Reverb reverb(p);
        const std::size_t tail = static_cast<std::size_t>(secondsToFrames(reverb.tailLength()));
        AudioBuffer send(1, tail + static_cast<std::size_t>(SAMPLE_RATE)), out(2, send.frames());
        send.at(0, 0) = 1.0f;
        reverb.process(send, out);
        const double loudest = peakFrom(out, 0, out.frames());
        EXPECT_GT(loudest, 0.0);
        EXPECT_EQ(peakFrom(out, 0, static_cast<std::size_t>(secondsToFrames(0.02))), 0.0) << "predelay";
        EXPECT_LT(peakFrom(out, tail, out.frames()), loudest * 0.001) << "size " << size;
        // And it is a real tail, not over long before the estimate.
        EXPECT_GT(peakFrom(out, tail / 2, tail), loudest * 1e-5) << "size " << size;
    }
}

TEST(Reverb, WidthSpreadsTheSides) {
    for (double width : {0.0, 1.0}) {
        ReverbParams p;
        p.width = width;
        Reverb reverb(p);
        AudioBuffer send(1, 20000), out(2, 20000);
        send.at(0, 0) = 1.0f;
        reverb.process(send, out);
        double difference = 0.0;
        for (std::size_t i = 0; i < out.frames(); ++i)
            difference = std::max(difference, static_cast<double>(std::fabs(out.at(0, i) - out.at(1, i))));
        if (width == 0.0) {
            EXPECT_LT(difference, 1e-6);
        } else {
            EXPECT_GT(difference, 0.01);
        }
    }
}

TEST(Echo, RepeatsPingPongAndFade) {
    EchoParams p;
    p.time = 0.1;
    p.feedback = 0.5;
    p.tone = 18000.0; // nearly untouched, so each repeat's level is easy to read
    Echo echo(p);
    const std::size_t step = static_cast<std::size_t>(secondsToFrames(p.time));
    const std::size_t tail = static_cast<std::size_t>(secondsToFrames(echo.tailLength()));
    AudioBuffer send(2, tail + step), out(2, send.frames()), room(1, send.frames());
    // A soft 10 ms tone burst on the left, low enough that the repeats' darkening leaves it alone.
    const std::size_t burst = static_cast<std::size_t>(secondsToFrames(0.01));
    for (std::size_t i = 0; i < burst; ++i)
        send.at(0, i) = static_cast<float>(std::sin(PI * static_cast<double>(i) / burst) *
                                           std::sin(TWO_PI * 300.0 * static_cast<double>(i) / SAMPLE_RATE));
    echo.process(send, out, &room, 0.5f);

    const std::size_t window = static_cast<std::size_t>(secondsToFrames(0.015));
    auto energyAround = [&](int channel, std::size_t at) {
        double e = 0.0;
        for (std::size_t i = at; i < at + window; ++i)
            e += out.at(channel, i) * out.at(channel, i);
        return std::sqrt(e);
    };
    // First repeat on the left, the next on the right at half the level, then left again.
    const double first = energyAround(0, step);
    EXPECT_GT(first, 1.0);
    EXPECT_LT(energyAround(1, step), first * 1e-3);
    EXPECT_NEAR(energyAround(1, 2 * step) / first, 0.5, 0.02);
    EXPECT_NEAR(energyAround(0, 3 * step) / first, 0.25, 0.02);
    EXPECT_LT(energyAround(0, 2 * step), first * 1e-3);
    EXPECT_LT(peakFrom(out, tail, out.frames()), 0.001 * peakFrom(out, 0, out.frames()));
    // The room hears the echoes too.
    EXPECT_GT(peakFrom(room, step, step + window), 0.1);
}

} // namespace
} // namespace sfx
