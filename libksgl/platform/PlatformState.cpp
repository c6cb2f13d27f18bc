#include "platform/PlatformState.h"

#include <SDL.h>
#include <csignal>
#include <cstdlib>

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

namespace {
// The drivers that open a window. Left to itself SDL falls back to drivers that draw into the
// terminal or the frame buffer (aalib, caca, fbcon, ...), which a player cannot use and which never
// end; those are taken only when the player names one in SDL_VIDEODRIVER.
constexpr const char* kWindowDriver = "x11";

// SDL turns SIGTERM into a quit event, so the game ends through its main loop and saves; a hang-up (the
// terminal closed, the session ended) is given the same handler. A hang-up that is ignored (nohup)
// stays ignored.
struct sigaction hang_up_before {};
bool hang_up_taken = false;

void endOnHangUpAsOnTerminate() {
    struct sigaction terminate {};
    if (::sigaction(SIGTERM, nullptr, &terminate) != 0 ||
        ::sigaction(SIGHUP, nullptr, &hang_up_before) != 0) {
        return;
    }
    const bool handled = (terminate.sa_flags & SA_SIGINFO) != 0 ||
                         (terminate.sa_handler != SIG_DFL && terminate.sa_handler != SIG_IGN);
    if (handled && hang_up_before.sa_handler != SIG_IGN) {
        hang_up_taken = ::sigaction(SIGHUP, &terminate, nullptr) == 0;
    }
}

// The hang-up goes back to what it was when SDL (which restores SIGTERM) ends.
void restoreHangUp() {
    if (hang_up_taken) {
        ::sigaction(SIGHUP, &hang_up_before, nullptr);
        hang_up_taken = false;
    }
}
} // namespace

PlatformState& PlatformState::current() {
    return KSContext::current().part<PlatformState>();
}

PlatformState::~PlatformState() {
    if (sdl_started) {
        restoreHangUp();
        SDL_Quit();
    }
}

bool PlatformState::startSdl() {
    if (!sdl_started) {
        const char* named = std::getenv("SDL_VIDEODRIVER");
        const bool choose = named == nullptr || named[0] == '\0';
        if (choose) {
            ::setenv("SDL_VIDEODRIVER", kWindowDriver, 1);
        }
        sdl_started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) == 0;
        if (!sdl_started) {
            KSLog("SDL_Init: %s", SDL_GetError());
        } else {
            endOnHangUpAsOnTerminate();
        }
        if (choose) {
            ::unsetenv("SDL_VIDEODRIVER");
        }
    }
    return sdl_started;
}
