#pragma once
// The platform layer's part of the running game's context: the SDL session and the frame clock.
// It is the last part to go, after the graphics device and the audio that need SDL.

#include <cstdint>

#include "core/KSContext.h"

// The clock of the main loop: SDL's millisecond ticks, or a fixed clock that moves on by a fixed
// frame time each frame (for scripted runs). The mark is the time of the last frame.
class FrameClock {
public:
    // Milliseconds since SDL started, or the fixed clock.
    std::uint32_t ticks() const;
    // Replaces the frame time taken from the clock by a fixed one (0 restores SDL's clock). The fixed
    // clock starts at 0; the mark moves to now.
    void setFixedFrameTime(float seconds);
    float fixedFrameTime() const { return fixed_frame_time; }
    // Moves the fixed clock on without moving the mark, as time spent between frames (nothing while
    // the frame time comes from SDL's clock).
    void advanceFixedClock(float seconds) {
        if (fixed_frame_time > 0.0f && seconds > 0.0f) {
            fixed_clock_ms += static_cast<double>(seconds) * 1000.0;
        }
    }
    // Moves the mark to now.
    void mark() { prev_time = ticks(); }
    // Seconds since the mark, computed from the unsigned 32-bit difference; the mark moves to now.
    float takeInterval();
    // The time of the next frame: the fixed frame time (the fixed clock moves on by it), else
    // `takeInterval`.
    float nextFrame();

private:
    std::uint32_t prev_time = 0;
    float fixed_frame_time = 0.0f; // 0: frame time from SDL's clock
    double fixed_clock_ms = 0.0;
};

class PlatformState : public KSContextPart {
public:
    static constexpr int kRank = kSystemRank;
    static PlatformState& current();

    // Ends the SDL session when this running game started one.
    ~PlatformState() override;

    // Starts SDL with video and audio, once per running game. False when SDL refuses (logged). Video
    // opens a window (X11) unless SDL_VIDEODRIVER names another driver.
    bool startSdl();
    bool sdlStarted() const { return sdl_started; }

    FrameClock clock;

private:
    bool sdl_started = false;
};
