#include "platform/PlatformState.h"

#include <SDL.h>

#include "core/KSLog.h"

std::uint32_t FrameClock::ticks() const {
    if (fixed_frame_time > 0.0f) {
        return static_cast<std::uint32_t>(fixed_clock_ms);
    }
    return SDL_GetTicks();
}

void FrameClock::setFixedFrameTime(float seconds) {
    fixed_frame_time = seconds > 0.0f ? seconds : 0.0f;
    fixed_clock_ms = 0.0;
    prev_time = ticks();
}

float FrameClock::takeInterval() {
    const std::uint32_t now = ticks();
    const float seconds = static_cast<float>(now - prev_time) / 1000.0f;
    prev_time = now;
    return seconds;
}

float FrameClock::nextFrame() {
    if (fixed_frame_time > 0.0f) {
        fixed_clock_ms += static_cast<double>(fixed_frame_time) * 1000.0;
        prev_time = ticks();
        return fixed_frame_time;
    }
    return takeInterval();
}

PlatformState& PlatformState::current() { return KSContext::current().part<PlatformState>(); }

PlatformState::~PlatformState() {
    if (sdl_started) {
        SDL_Quit();
    }
}

bool PlatformState::startSdl() {
    if (!sdl_started) {
        sdl_started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) == 0;
        if (!sdl_started) {
            KSLog("SDL_Init: %s", SDL_GetError());
        }
    }
    return sdl_started;
}
