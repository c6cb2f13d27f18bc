// sfxsynth: renders a sound recipe (art/sound/*.sfx) into an Ogg Vorbis file, or reports the
// level and length of Ogg Vorbis files.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "Dsp.h"
#include "Loudness.h"
#include "Master.h"
#include "OggReader.h"
#include "OggWriter.h"
#include "RecipeParser.h"
#include "Renderer.h"

namespace {

// Returns 2 so that main can pass it on as the exit status for a wrong command line, apart from
// the 1 of a file that could not be read, rendered or written.
int usage() {
    std::fprintf(stderr, "usage: sfxsynth RECIPE OUTPUT.ogg [--quality Q] [--verbose]\n"
                         "       sfxsynth --measure FILE.ogg...\n");
    return 2;
}

// Goes through the whole list even after a failure: an unreadable file is named on stderr and
// skipped, and the status stays 1 however many later files succeed. With no files it prints
// nothing and returns 0.
int measure(int count, char** files) {
    int status = 0;
    for (int i = 0; i < count; ++i) {
        auto decoded = sfx::readOggVorbis(files[i]);
        if (!decoded) {
            std::fprintf(stderr, "%s: not a readable Ogg Vorbis file\n", files[i]);
            status = 1;
            continue;
        }
        const sfx::AudioBuffer& a = decoded->audio;
        // The length is frames over the file's own rate, so 66150 frames at 44100 Hz print as
        // 1.500 s.
        std::printf(
            "%s: %ld Hz, %d ch, %.3f s, peak %.2f dBFS, momentary max %.1f, integrated %.1f\n", files[i],
            decoded->rate, a.channels(), static_cast<double>(a.frames()) / static_cast<double>(decoded->rate),
            sfx::gainToDb(sfx::peak(a)), sfx::momentaryMaxLoudness(a), sfx::integratedLoudness(a, false));
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // Tested before the argument count, because this mode also accepts fewer arguments than a
    // recipe and an output need.
    if (argc >= 2 && std::strcmp(argv[1], "--measure") == 0)
        return measure(argc - 2, argv + 2);
    if (argc < 3)
        return usage();
    float quality = 0.4f;
    bool verbose = false;
    for (int i = 3; i < argc; ++i) {
        // A --quality without a value after it fails this test, matches nothing below and ends in
        // the usage text.
        if (std::strcmp(argv[i], "--quality") == 0 && i + 1 < argc)
            quality = static_cast<float>(std::atof(argv[++i]));
        else if (std::strcmp(argv[i], "--verbose") == 0)
            verbose = true;
        else
            return usage();
    }

    std::string error;
    auto recipe = sfx::loadRecipe(argv[1], &error);
    if (!recipe) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    sfx::AudioBuffer mix = sfx::renderMix(*recipe);
    sfx::MasterReport report;
    // The mix is moved into the mastering step and must not be used afterwards; the report is
    // filled for the verbose line.
    sfx::AudioBuffer finished = sfx::master(std::move(mix), *recipe, sfx::LimiterParams{}, &report);
    // From here the string holds the writer's result, where empty means success.
    error = sfx::writeOggVorbis(argv[2], finished, quality);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
        return 1;
    }
    if (verbose)
        std::printf("%s: %.2f s, loudness %.1f (gain %+.1f dB), peak %.2f dBFS, limiter %.1f dB\n", argv[2],
                    static_cast<double>(finished.frames()) / sfx::SAMPLE_RATE, report.loudness,
                    report.gain_db, report.peak_db, report.limited_db);
    return 0;
}
