/*
 * Reads a recipe line by line into a Recipe and stops at the first error. Each line is cut into
 * words and offered first to the open block (instrument, pattern or section), then to the
 * top-level keywords, which close that block and may open another. Helpers store values straight
 * into the recipe and return false after recording an error, so checks chain with &&. Instruments
 * and patterns must be defined before the lines that name them, while the form, the defaults and
 * the rules that need the whole text wait for a last pass after the final line.
 */
#include "RecipeParser.h"

#include <charconv>
#include <fstream>
#include <initializer_list>
#include <sstream>

namespace sfx {

namespace {

using Words = std::vector<std::string_view>;

// Splits a line into words; a word starting with '#' starts a comment ("F#4" is a word).
Words splitLine(std::string_view line) {
    // The words are views into the caller's text, not copies, so they are valid only while that
    // text lives.
    Words words;
    std::size_t i = 0;
    while (i < line.size()) {
        // A carriage return counts as blank, so files with Windows line ends parse the same way.
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i >= line.size() || line[i] == '#')
            break;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::optional<double> toNumber(std::string_view word) {
    double value = 0.0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The number must fill the whole word: 0.5 passes, 0.5s does not. from_chars ignores the
    // locale, so the decimal mark is a point on every machine.
    if (error != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

// Reads one step of a pattern. The fixed one-character tokens are tried first, then a loudness
// mark is taken off the end, and what remains is a chord step or a note name.
std::optional<Step> parseStep(std::string_view token) {
    Step step;
    if (token == ".")
        return Step{StepKind::rest, 0, 0, 0.0};
    if (token == "-")
        return Step{StepKind::hold, 0, 0, 0.0};
    // Drum hits carry their loudness in the letter: X is 1.0, x is 0.75 and o is 0.45.
    if (token == "x" || token == "X" || token == "o")
        return Step{StepKind::hit, 0, 0, token == "X" ? 1.0 : token == "x" ? 0.75 : 0.45};
    // The mark has to go before the rest is read, because neither the octave marks nor parsePitch
    // accept it. E5! becomes E5 at velocity 1.0, and 3'? becomes 3' at 0.45.
    if (!token.empty() && (token.back() == '!' || token.back() == '?')) {
        step.velocity = token.back() == '!' ? 1.0 : 0.45;
        token.remove_suffix(1);
    }
    // A lone ! or ? leaves nothing behind, and token[0] below needs at least one character.
    if (token.empty())
        return std::nullopt;
    char first = token[0];
    if (first == '*' || (first >= '0' && first <= '9')) {
        step.kind = first == '*' ? StepKind::chord : first == '0' ? StepKind::bass : StepKind::tone;
        step.value = first >= '1' && first <= '9' ? first - '0' : 0;
        // Everything after the first character must be an octave mark, so 3'' is tone 3 two
        // octaves up, while 12 is refused: tone numbers have a single digit.
        for (char mark : token.substr(1)) {
            if (mark == '\'')
                ++step.octaves;
            else if (mark == ',')
                --step.octaves;
            else
                return std::nullopt;
        }
        return step;
    }
    auto pitch = parsePitch(token);
    if (!pitch)
        return std::nullopt;
    step.kind = StepKind::pitch;
    step.value = *pitch;
    return step;
}

// Holds the state of one parse. The recipe, the open block and the noted line numbers build up
// from line to line and are not reset, so each text needs a fresh object.
class Parser {
public:
    std::optional<Recipe> run(std::string_view text, std::string* error) {
        std::size_t pos = 0;
        line_ = 0;
        // With <= the text after the last newline is visited too, even when it is empty. The loop
        // still ends, because pos then becomes text.size() + 1.
        while (pos <= text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string_view::npos)
                end = text.size();
            ++line_;
            Words words = splitLine(text.substr(pos, end - pos));
            // Blank and comment lines have no words and are skipped here, which lets statement()
            // and everything below it read w[0] unchecked. They still count in line_.
            if (!words.empty() && !statement(words)) {
                if (error != nullptr)
                    *error = error_;
                return std::nullopt;
            }
            pos = end + 1;
        }
        // Some mistakes only show once the whole text is known, so a text whose lines all parsed
        // can still fail here.
        if (!finish()) {
            if (error != nullptr)
                *error = error_;
            return std::nullopt;
        }
        return recipe_;
    }

private:
    // The open block decides which keywords are tried before the top-level ones. Instrument,
    // pattern and section lines then apply to the last element of their list.
    enum class Block { top, instrument, pattern, section };

    // Returns false so that callers can record the message and leave in one statement. A non-empty
    // error_ also tells statement() that a line was recognised but wrong.
    bool fail(const std::string& message) {
        error_ = "line " + std::to_string(line_) + ": " + message;
        return false;
    }
    // For mistakes found after the line that caused them: line_ is moved back so that the message
    // points there.
    bool failAt(int line, const std::string& message) {
        line_ = line;
        return fail(message);
    }

    // The number in words[i], within lo … hi.
    bool number(const Words& w, std::size_t i, double lo, double hi, double& out) {
        // Callers may pass an index past the end; a missing value is reported here, so they need
        // not count the words first.
        if (i >= w.size())
            return fail("'" + std::string(w[0]) + "' needs more values");
        auto v = toNumber(w[i]);
        if (!v)
            return fail("'" + std::string(w[i]) + "' is not a number");
        if (*v < lo || *v > hi)
            return fail("'" + std::string(w[i]) + "' is out of range (" + trim(lo) + " … " + trim(hi) + ")");
        // `out` is written only after every check, so a default stays in place when the value is
        // refused.
        out = *v;
        return true;
    }
    bool integer(const Words& w, std::size_t i, int lo, int hi, int& out) {
        double v = 0;
        // The range check comes first and its limits are ints, so the casts below cannot overflow.
        // 2.0 passes as 2, and 2.5 is refused.
        if (!number(w, i, lo, hi, v))
            return false;
        if (v != static_cast<int>(v))
            return fail("'" + std::string(w[i]) + "' is not a whole number");
        out = static_cast<int>(v);
        return true;
    }
    // Formats a limit for a message through a stream, which prints 30 as 30, where std::to_string
    // would give 30.000000.
    static std::string trim(double v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }
    // `count` includes the keyword itself, so exactly(w, 3) asks for two values and the message
    // says 2.
    bool exactly(const Words& w, std::size_t count) {
        if (w.size() != count)
            return fail("'" + std::string(w[0]) + "' takes " + std::to_string(count - 1) + " value(s)");
        return true;
    }

    // One permitted name, its inclusive range and the place its value goes. The target is a
    // double, so whole-number options are read into a local and converted by the caller.
    struct Option {
        std::string_view key;
        double* value;
        double lo, hi;
    };
    // Named values "key value key value …" from words[from] on.
    bool options(const Words& w, std::size_t from, std::initializer_list<Option> allowed) {
        // Walks the words in pairs. With no words left it succeeds at once, so options may be left
        // out altogether; a key given twice keeps its last value, and a key without a value is
        // caught by number().
        for (std::size_t i = from; i < w.size(); i += 2) {
            const Option* match = nullptr;
            for (const Option& o : allowed)
                if (o.key == w[i])
                    match = &o;
            if (match == nullptr)
                return fail("unknown option '" + std::string(w[i]) + "' for '" + std::string(w[0]) + "'");
            if (!number(w, i + 1, match->lo, match->hi, *match->value))
                return false;
        }
        return true;
    }

    bool pitch(std::string_view word, int& out) {
        auto p = parsePitch(word);
        if (!p)
            return fail("'" + std::string(word) + "' is not a note name (like C4, F#3, Bb5)");
        out = *p;
        return true;
    }
    // Gives an index rather than a pointer, because the list grows as more instruments are defined
    // and its elements may move. Only instruments from earlier lines can be found.
    bool findInstrument(std::string_view name, int& out) {
        for (std::size_t i = 0; i < recipe_.instruments.size(); ++i)
            if (recipe_.instruments[i].name == name) {
                out = static_cast<int>(i);
                return true;
            }
        return fail("no instrument named '" + std::string(name) + "' (define instruments before use)");
    }

    // Offers the line to the open block, then to the top level. Only block keywords are tested in
    // the first three steps, so a line such as tempo passes through an open pattern without an
    // error.
    bool statement(const Words& w) {
        std::string_view key = w[0];
        if (block_ == Block::instrument && instrumentLine(w, key))
            return error_.empty();
        if (block_ == Block::pattern && key == "steps")
            return stepsLine(w);
        if (block_ == Block::section && (key == "bars" || key == "chords" || key == "play"))
            return sectionLine(w, key);
        // A wrong instrument line arrives here with its error set. Without this test topLine()
        // would replace that message with one about an unknown keyword.
        if (!error_.empty())
            return false;
        // Any top-level line closes the block, so instrument settings written after a tempo line
        // are no longer recognised. The header methods called by topLine() open a new block
        // themselves, which is why this comes before the call.
        block_ = Block::top;
        return topLine(w, key);
    }

    // Handles settings, block headers and the notes of an effect. A setting given twice simply
    // overwrites the first value, whereas a repeated instrument, pattern or section name is an
    // error.
    bool topLine(const Words& w, std::string_view key) {
        Recipe& r = recipe_;
        if (key == "kind") {
            if (!exactly(w, 2))
                return false;
            if (w[1] != "effect" && w[1] != "music")
                return fail("kind is 'effect' or 'music'");
            r.kind = w[1] == "music" ? RecipeKind::music : RecipeKind::effect;
            return true;
        }
        if (key == "channels") {
            // Noted so that finish() does not replace the chosen value with the default for the
            // recipe's kind.
            channels_set_ = true;
            return exactly(w, 2) && integer(w, 1, 1, 2, r.channels);
        }
        if (key == "length")
            return exactly(w, 2) && number(w, 1, 0.01, 30, r.length);
        if (key == "loudness") {
            loudness_set_ = true;
            return exactly(w, 2) && number(w, 1, -60, 0, r.loudness);
        }
        if (key == "seed") {
            // Read as an int because integer() works on ints; the upper limit of 1000000000 fits a
            // 32-bit int and is exact as a double.
            int seed = 0;
            if (!exactly(w, 2) || !integer(w, 1, 0, 1000000000, seed))
                return false;
            r.seed = static_cast<std::uint64_t>(seed);
            return true;
        }
        if (key == "fade")
            return exactly(w, 3) && number(w, 1, 0, 5, r.fade_in) && number(w, 2, 0, 5, r.fade_out);
        if (key == "reverb") {
            // The keyword alone switches the reverb on with its default values; options only
            // adjust them.
            r.reverb_on = true;
            ReverbParams& p = r.reverb;
            return options(w, 1,
                           {{"size", &p.size, 0, 1},
                            {"damping", &p.damping, 0, 1},
                            {"width", &p.width, 0, 1},
                            {"level", &p.level, 0, 4},
                            {"predelay", &p.predelay, 0, 0.5}});
        }
        if (key == "echo") {
            r.echo_on = true;
            EchoParams& p = r.echo;
            // Four of the options fill EchoParams; the fifth, reverb, goes to the recipe itself,
            // since it concerns the path between the two effects.
            return options(w, 1,
                           {{"time", &p.time, 0.01, 2},
                            {"feedback", &p.feedback, 0, 0.9},
                            {"tone", &p.tone, 100, 20000},
                            {"level", &p.level, 0, 4},
                            {"reverb", &r.echo_to_reverb, 0, 1}});
        }
        if (key == "tempo")
            return exactly(w, 2) && number(w, 1, 20, 300, r.tempo);
        if (key == "meter")
            return exactly(w, 2) && integer(w, 1, 1, 12, r.meter);
        if (key == "swing")
            return exactly(w, 2) && number(w, 1, 0, 0.5, r.swing);
        if (key == "humanize")
            return exactly(w, 3) && number(w, 1, 0, 0.05, r.humanize_time) &&
                   number(w, 2, 0, 0.5, r.humanize_velocity);
        if (key == "form") {
            if (w.size() < 2)
                return fail("'form' names at least one section");
            // The names are kept as words and looked up in finish(), so the form may stand above
            // the sections it lists. The line number is saved for an error found then. A second
            // form line replaces the first.
            form_line_ = line_;
            form_ = Words(w.begin() + 1, w.end());
            return true;
        }
        if (key == "instrument")
            return instrumentHeader(w);
        if (key == "pattern")
            return patternHeader(w);
        if (key == "section")
            return sectionHeader(w);
        if (key == "note")
            return noteLine(w);
        if (key == "arp")
            return arpLine(w);
        return fail("unknown keyword '" + std::string(key) + "'");
    }

    bool instrumentHeader(const Words& w) {
        if (!exactly(w, 2))
            return false;
        // Names must be unique, because notes and plays refer to instruments by name alone.
        for (const Instrument& in : recipe_.instruments)
            if (in.name == w[1])
                return fail("instrument '" + std::string(w[1]) + "' is defined twice");
        // The instrument enters the list before its settings are read; the lines that follow fill
        // it in place through back().
        recipe_.instruments.emplace_back();
        recipe_.instruments.back().name = std::string(w[1]);
        block_ = Block::instrument;
        return true;
    }

    // Sets the kind of sound and, for some kinds, a variant. With only a kind given, the variant
    // already held by the instrument stays as it is.
    bool source(const Words& w, Instrument& in) {
        if (w.size() < 2)
            return fail("'source' needs a kind: osc, pluck, mallet, fm or noise");
        std::string_view kind = w[1];
        if (kind == "osc") {
            static constexpr std::pair<std::string_view, Wave> WAVES[] = {{"sine", Wave::sine},
                                                                          {"triangle", Wave::triangle},
                                                                          {"saw", Wave::saw},
                                                                          {"square", Wave::square}};
            in.source = Source::osc;
            if (w.size() == 2)
                return true;
            for (auto [name, wave] : WAVES)
                if (w.size() == 3 && w[2] == name) {
                    in.wave = wave;
                    return true;
                }
            return fail("'source osc' takes one of sine, triangle, saw, square");
        }
        if (kind == "noise") {
            in.source = Source::noise;
            return w.size() == 2 || noiseColor(w[2], in.noise);
        }
        if (kind == "mallet") {
            in.source = Source::mallet;
            if (w.size() == 2)
                return true;
            auto preset = malletPreset(std::string(w[2]));
            if (!preset || w.size() != 3)
                return fail("'source mallet' takes a preset: marimba, wood, glass, bell, kalimba or vibes");
            // The preset replaces the whole list of modes. Lines such as levels or decays must
            // therefore come after it, or their values are lost.
            in.modes = *preset;
            return true;
        }
        if (kind == "pluck" || kind == "fm") {
            in.source = kind == "pluck" ? Source::pluck : Source::fm;
            return exactly(w, 2);
        }
        return fail("unknown source '" + std::string(kind) + "'");
    }

    // Shared by source noise and breath. Both pass the same field of the instrument, so the later
    // of the two lines decides the colour.
    bool noiseColor(std::string_view word, NoiseColor& out) {
        if (word == "white" || word == "pink" || word == "brown") {
            out = word == "white" ? NoiseColor::white : word == "pink" ? NoiseColor::pink : NoiseColor::brown;
            return true;
        }
        return fail("noise is white, pink or brown");
    }

    // A list of numbers for the partials of a mallet; `field` selects ratio, level or decay.
    bool modeList(const Words& w, Instrument& in, double Mode::*field) {
        if (w.size() < 2)
            return fail("'" + std::string(w[0]) + "' needs at least one value");
        // Only the modes line sets how many partials there are; levels and decays must match it.
        // After modes 1 2.7 5 the list has 3 entries, so levels 1 0.5 is refused with a request
        // for 3 values.
        if (field != &Mode::ratio && in.modes.size() != w.size() - 1)
            return fail("'" + std::string(w[0]) + "' needs one value per mode (" +
                        std::to_string(in.modes.size()) + ")");
        // Resizing keeps the levels and decays of the modes that remain; added ones start with
        // their defaults.
        if (field == &Mode::ratio)
            in.modes.resize(w.size() - 1);
        for (std::size_t i = 1; i < w.size(); ++i)
            if (!number(w, i, 0.0, 100.0, in.modes[i - 1].*field))
                return false;
        return true;
    }

    // Handles one line of an instrument block; false when the keyword is not an instrument's
    // (then error_ stays empty) or when the line is wrong (error_ set).
    bool instrumentLine(const Words& w, std::string_view key) {
        // The list cannot be empty here: the instrument block is opened only by
        // instrumentHeader(), right after it adds an element.
        Instrument& in = recipe_.instruments.back();
        bool ok = true;
        if (key == "source")
            ok = source(w, in);
        else if (key == "unison")
            ok = exactly(w, 2) && integer(w, 1, 1, 8, in.unison);
        else if (key == "detune")
            ok = exactly(w, 2) && number(w, 1, 0, 100, in.detune);
        else if (key == "spread")
            ok = exactly(w, 2) && number(w, 1, 0, 1, in.spread);
        else if (key == "sub")
            ok = exactly(w, 2) && number(w, 1, 0, 1, in.sub);
        else if (key == "breath")
            ok = (w.size() == 2 || w.size() == 3) && number(w, 1, 0, 1, in.breath) &&
                 (w.size() == 2 || noiseColor(w[2], in.noise));
        else if (key == "ring") {
            ok = exactly(w, 2) && number(w, 1, 0.01, 20, in.decay);
            // One keyword serves two fields: the pluck parameters hold their own decay, which has
            // to follow the instrument's.
            in.pluck.decay = in.decay;
        } else if (key == "brightness")
            ok = exactly(w, 2) && number(w, 1, 0, 1, in.pluck.brightness);
        else if (key == "position")
            ok = exactly(w, 2) && number(w, 1, 0, 0.5, in.pluck.position);
        else if (key == "hardness")
            ok = exactly(w, 2) && number(w, 1, 0, 1, in.hardness);
        else if (key == "modes")
            ok = modeList(w, in, &Mode::ratio);
        else if (key == "levels")
            ok = modeList(w, in, &Mode::level);
        else if (key == "decays")
            ok = modeList(w, in, &Mode::decay);
        else if (key == "ratio")
            ok = exactly(w, 2) && number(w, 1, 0.01, 20, in.fm.ratio);
        else if (key == "index")
            ok = exactly(w, 4) && number(w, 1, 0, 20, in.fm.index) && number(w, 2, 0, 20, in.fm.index_end) &&
                 number(w, 3, 0.001, 20, in.fm.index_time);
        else if (key == "envelope")
            ok = exactly(w, 5) && number(w, 1, 0, 10, in.envelope.attack) &&
                 number(w, 2, 0, 20, in.envelope.decay) && number(w, 3, 0, 1, in.envelope.sustain) &&
                 number(w, 4, 0, 20, in.envelope.release);
        else if (key == "curve")
            ok = exactly(w, 2) && number(w, 1, 0, 12, in.envelope.curve);
        else if (key == "filter")
            ok = filterLine(w, in);
        else if (key == "sweep")
            ok = exactly(w, 3) && number(w, 1, 10, 20000, in.sweep_to) && number(w, 2, 0, 20, in.sweep_time);
        else if (key == "glide")
            ok = exactly(w, 3) && number(w, 1, -48, 48, in.glide) && number(w, 2, 0, 10, in.glide_time);
        else if (key == "bend")
            ok = exactly(w, 3) && number(w, 1, -48, 48, in.bend) && number(w, 2, 0, 10, in.bend_time);
        else if (key == "vibrato")
            ok = number(w, 1, 0, 20, in.vibrato_rate) && number(w, 2, 0, 2, in.vibrato_depth) &&
                 options(w, 3, {{"delay", &in.vibrato_delay, 0, 10}});
        else if (key == "gain")
            ok = exactly(w, 2) && number(w, 1, -60, 24, in.gain_db);
        else if (key == "velocity")
            ok = exactly(w, 2) && number(w, 1, 0, 1, in.velocity_sense);
        else if (key == "pan")
            ok = exactly(w, 2) && number(w, 1, -1, 1, in.pan);
        else if (key == "send")
            ok = options(w, 1, {{"reverb", &in.reverb, 0, 2}, {"echo", &in.echo, 0, 2}});
        else if (key == "legato")
            ok = exactly(w, 2) && number(w, 1, 0.05, 4, in.legato);
        else
            return false;
        return ok;
    }

    // Reads the type and cutoff by position and the rest as named options. The cutoff has no
    // keyword of its own, so options start at word 3.
    bool filterLine(const Words& w, Instrument& in) {
        if (w.size() < 3)
            return fail("'filter' needs a type (lowpass, highpass, bandpass) and a cutoff in Hz");
        if (w[1] == "lowpass")
            in.filter = FilterType::lowpass;
        else if (w[1] == "highpass")
            in.filter = FilterType::highpass;
        else if (w[1] == "bandpass")
            in.filter = FilterType::bandpass;
        else
            return fail("filter type is lowpass, highpass or bandpass");
        in.filtered = true;
        // Options write doubles, so the stage count passes through this local; the limits 1 … 4
        // are checked before the conversion to int. Starting at 1 also means that a filter line
        // without stages resets the count to 1.
        double stages = 1;
        if (!number(w, 2, 10, 20000, in.cutoff) ||
            !options(w, 3, {{"q", &in.q, 0.1, 30}, {"track", &in.keytrack, 0, 1}, {"stages", &stages, 1, 4}}))
            return false;
        in.stages = static_cast<int>(stages);
        return true;
    }

    bool noteLine(const Words& w) {
        // note TIME INSTRUMENT PITCH LENGTH [vel V] [pan P]
        NoteStatement n;
        int p = 0;
        // The tests run left to right and stop at the first failure. The word count is the only
        // one that records no message, so an empty error_ below means too few words and calls for
        // the usage text; otherwise the more exact message is kept.
        if (w.size() < 5 || !number(w, 1, 0, 60, n.time) || !findInstrument(w[2], n.instrument) ||
            !pitch(w[3], p) || !number(w, 4, 0, 60, n.length))
            return error_.empty() ? fail("note TIME INSTRUMENT PITCH LENGTH [vel V] [pan P]") : false;
        n.pitch = p;
        if (!options(w, 5, {{"vel", &n.velocity, 0, 1}, {"pan", &n.pan, -1, 1}}))
            return false;
        // Added only when the whole line has been accepted; the note until then is a local copy
        // holding the defaults for velocity and pan.
        recipe_.notes.push_back(n);
        return true;
    }

    // Writes a run of notes as separate NoteStatements that share instrument, length, velocity and
    // pan, so nothing after the parser needs to know about arps.
    bool arpLine(const Words& w) {
        // arp TIME INSTRUMENT SPACING LENGTH PITCH… [vel V] [pan P]
        NoteStatement n;
        double spacing = 0;
        if (w.size() < 6 || !number(w, 1, 0, 60, n.time) || !findInstrument(w[2], n.instrument) ||
            !number(w, 3, 0, 10, spacing) || !number(w, 4, 0, 60, n.length))
            return error_.empty() ? fail("arp TIME INSTRUMENT SPACING LENGTH PITCH… [vel V] [pan P]") : false;
        std::size_t i = 5;
        std::vector<int> pitches;
        // The number of pitches is open, so the list runs until the first option name or the end
        // of the line; i then marks where the options begin.
        for (; i < w.size() && w[i] != "vel" && w[i] != "pan"; ++i) {
            int p = 0;
            if (!pitch(w[i], p))
                return false;
            pitches.push_back(p);
        }
        // Six words are not proof of a pitch: when the sixth is vel or pan, the loop above stops
        // at once.
        if (pitches.empty())
            return fail("'arp' needs at least one pitch");
        if (!options(w, i, {{"vel", &n.velocity, 0, 1}, {"pan", &n.pan, -1, 1}}))
            return false;
        for (std::size_t k = 0; k < pitches.size(); ++k) {
            NoteStatement each = n;
            // With time 0.5 and spacing 0.1, three pitches start at 0.5, 0.6 and 0.7. A spacing of
            // 0 starts them all together as a chord.
            each.time = n.time + spacing * static_cast<double>(k);
            each.pitch = pitches[k];
            recipe_.notes.push_back(each);
        }
        return true;
    }

    bool patternHeader(const Words& w) {
        if (w.size() < 2)
            return fail("'pattern' needs a name");
        for (const Pattern& p : recipe_.patterns)
            if (p.name == w[1])
                return fail("pattern '" + std::string(w[1]) + "' is defined twice");
        Pattern pattern;
        pattern.name = std::string(w[1]);
        double grid = 2;
        if (!options(w, 2, {{"grid", &grid, 1, 12}}))
            return false;
        // options() checks only the range 1 … 12, so 2.5 gets this far and is refused here rather
        // than cut to 2.
        if (grid != static_cast<int>(grid))
            return fail("grid is a whole number of steps per beat");
        pattern.grid = static_cast<int>(grid);
        // The pattern is added and its block opened only after all checks, so stepsLine() can rely
        // on back() being this pattern.
        recipe_.patterns.push_back(pattern);
        block_ = Block::pattern;
        return true;
    }

    bool stepsLine(const Words& w) {
        Pattern& pattern = recipe_.patterns.back();
        for (std::size_t i = 1; i < w.size(); ++i) {
            // Bar lines are for the reader only: they add no step, and nothing checks that they
            // fall on a real bar.
            if (w[i] == "|")
                continue;
            auto step = parseStep(w[i]);
            if (!step)
                return fail("'" + std::string(w[i]) +
                            "' is not a step (a note like E5, a chord tone 1–9 with ' or , marks, *, 0, x X "
                            "o, - or .)");
            // Steps are appended, so a long pattern can be spread over several steps lines.
            pattern.steps.push_back(*step);
        }
        return true;
    }

    bool sectionHeader(const Words& w) {
        if (!exactly(w, 2))
            return false;
        for (const Section& s : recipe_.sections)
            if (s.name == w[1])
                return fail("section '" + std::string(w[1]) + "' is defined twice");
        recipe_.sections.emplace_back();
        recipe_.sections.back().name = std::string(w[1]);
        // Kept in step with recipe_.sections, one entry per section at the same index; finish()
        // reads it to point at the header of a faulty section.
        section_lines_.push_back(line_);
        block_ = Block::section;
        return true;
    }

    // statement() sends only bars, chords and play here, so whatever is not one of the first two
    // is taken as play.
    bool sectionLine(const Words& w, std::string_view key) {
        Section& s = recipe_.sections.back();
        if (key == "bars")
            return exactly(w, 2) && integer(w, 1, 1, 256, s.bars);
        if (key == "chords") {
            for (std::size_t i = 1; i < w.size(); ++i) {
                if (w[i] == "|")
                    continue;
                if (w[i] == "-") {
                    if (s.chords.empty())
                        return fail("'-' repeats the bar before, but there is none");
                    // Copies the whole bar with all its chords, so C,G7 - gives two bars of two
                    // chords each.
                    s.chords.push_back(s.chords.back());
                    continue;
                }
                std::vector<Chord> bar;
                std::string_view rest = w[i];
                // Splits one word at its commas into the chords of a bar: C,G7 is one bar with two
                // chords, whereas C G7 is two bars. An empty piece, as in C, or C,,G, is refused
                // because parseChord() needs a letter.
                while (true) {
                    std::size_t comma = rest.find(',');
                    auto chord = parseChord(rest.substr(0, comma));
                    if (!chord)
                        return fail("'" + std::string(rest.substr(0, comma)) +
                                    "' is not a chord (like C, Am, G7, Fmaj7, C/E)");
                    bar.push_back(*chord);
                    if (comma == std::string_view::npos)
                        break;
                    rest = rest.substr(comma + 1);
                }
                // Each further chords line adds bars after the ones already there.
                s.chords.push_back(bar);
            }
            return true;
        }
        // play INSTRUMENT PATTERN [octave N] [transpose N] [vel V] [pitch P] [low P] [offset N]
        Play play;
        int instrument = 0;
        if (w.size() < 3)
            return fail("play INSTRUMENT PATTERN [options]");
        if (!findInstrument(w[1], instrument))
            return false;
        play.instrument = instrument;
        bool found = false;
        for (std::size_t i = 0; i < recipe_.patterns.size(); ++i)
            if (recipe_.patterns[i].name == w[2]) {
                play.pattern = static_cast<int>(i);
                found = true;
            }
        if (!found)
            return fail("no pattern named '" + std::string(w[2]) + "' (define patterns before use)");
        // options() stores only doubles, but these values are a mix of whole numbers, a factor and
        // note names, so play has its own loop over the pairs.
        for (std::size_t i = 3; i < w.size(); i += 2) {
            std::string_view option = w[i];
            bool ok = true;
            // This has to come before the values are read, because pitch(w[i + 1], …) indexes the
            // words without a check of its own.
            if (i + 1 >= w.size())
                return fail("option '" + std::string(option) + "' needs a value");
            if (option == "octave")
                ok = integer(w, i + 1, 0, 8, play.octave);
            else if (option == "transpose")
                ok = integer(w, i + 1, -48, 48, play.transpose);
            else if (option == "vel")
                ok = number(w, i + 1, 0, 2, play.velocity);
            else if (option == "pitch")
                ok = pitch(w[i + 1], play.hit_pitch);
            else if (option == "low")
                ok = pitch(w[i + 1], play.low);
            else if (option == "offset")
                ok = integer(w, i + 1, 0, 4096, play.offset);
            else
                return fail("unknown option '" + std::string(option) + "' for 'play'");
            if (!ok)
                return false;
        }
        s.plays.push_back(play);
        // Remembers where the play was written, by index because both lists still grow; finish()
        // uses it to check the play against its section's chords.
        play_lines_.push_back({recipe_.sections.size() - 1, s.plays.size() - 1, line_});
        return true;
    }

    // Runs once after the last line: fills in defaults, checks that the content fits the kind,
    // turns the form's names into indices and tests each section. A failure without a better place
    // is reported at the last line.
    bool finish() {
        Recipe& r = recipe_;
        bool music = r.kind == RecipeKind::music;
        // These defaults depend on the kind, which may stand below any other line, so they can
        // only be chosen now. Values the recipe gave itself are left alone.
        if (!channels_set_)
            r.channels = music ? 2 : 1;
        if (!loudness_set_)
            r.loudness = music ? -26.0 : -20.0;
        if (!music) {
            if (r.notes.empty())
                return failAt(line_, "an effect needs at least one 'note' or 'arp'");
            if (!r.sections.empty() || !form_.empty())
                return failAt(line_, "sections and form belong to kind music");
            return true;
        }
        if (!r.notes.empty())
            return failAt(line_, "'note' and 'arp' belong to kind effect; music plays patterns");
        if (form_.empty())
            return failAt(line_, "music needs a 'form' naming its sections in order");
        for (std::string_view name : form_) {
            bool found = false;
            for (std::size_t i = 0; i < r.sections.size(); ++i)
                if (r.sections[i].name == name) {
                    // A name may appear in the form more than once; each mention adds its own
                    // index, so a section can be played repeatedly.
                    r.form.push_back(static_cast<int>(i));
                    found = true;
                }
            if (!found)
                return failAt(form_line_, "no section named '" + std::string(name) + "'");
        }
        for (std::size_t i = 0; i < r.sections.size(); ++i) {
            Section& s = r.sections[i];
            // An explicit bars line wins. Without it the length is the number of chord bars, so
            // chords C G Am F makes a section of 4 bars.
            if (s.bars == 0)
                s.bars = static_cast<int>(s.chords.size());
            if (s.bars == 0)
                return failAt(section_lines_[i], "section '" + s.name + "' needs 'bars' or 'chords'");
        }
        // A pattern that uses chord tones needs chords in the section that plays it.
        for (const PlayLine& p : play_lines_) {
            // Checked here and not at the play line, since the section's chords may be written
            // below its plays.
            const Section& s = r.sections[p.section];
            const Play& play = s.plays[p.play];
            if (!s.chords.empty())
                continue;
            // Fixed notes, hits, holds and rests need no chord, so a drum pattern is fine in a
            // section that only gives bars.
            for (const Step& step : r.patterns[static_cast<std::size_t>(play.pattern)].steps)
                if (step.kind == StepKind::tone || step.kind == StepKind::chord ||
                    step.kind == StepKind::bass)
                    return failAt(p.line, "section '" + s.name + "' plays chord tones but has no 'chords'");
        }
        return true;
    }

    Recipe recipe_;
    Block block_ = Block::top;
    int line_ = 0;
    // Empty as long as nothing has failed; statement(), noteLine() and arpLine() test it to tell
    // whether a message was already recorded.
    std::string error_;
    bool channels_set_ = false, loudness_set_ = false;
    // Views into the text passed to run(), read again in finish(), so that text must outlive the
    // whole run and not just its own line.
    Words form_;
    int form_line_ = 0;
    std::vector<int> section_lines_;
    struct PlayLine {
        std::size_t section, play;
        int line;
    };
    std::vector<PlayLine> play_lines_;
};

} // namespace

// `error` may be null; it is written only on failure, so a caller must look at the result and not
// at the string to know whether parsing worked.
std::optional<Recipe> parseRecipe(std::string_view text, std::string* error) {
    return Parser().run(text, error);
}

std::optional<Recipe> loadRecipe(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    // This message has no line number in front, as nothing has been parsed yet.
    if (!file) {
        if (error != nullptr)
            *error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    // Takes the file in one piece. An empty file gives empty text, which finish() turns down as an
    // effect without notes.
    text << file.rdbuf();
    std::string content = text.str();
    return parseRecipe(content, error);
}

} // namespace sfx
