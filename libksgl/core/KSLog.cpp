/*
 * Expands printf-like formats over typed arguments and hands finished lines to one replaceable
 * hook. KSFormatList scans the format once, rebuilds each directive without its length modifier,
 * converts the next argument to the type the directive needs, and lays out numbers with snprintf
 * and texts with padText. KSLogLine adds the closing line break and calls the hook, which is
 * process-wide state that KSSetLogHook replaces without locking.
 */
#include "core/KSLog.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

// The first byte tells the length of the sequence and holds the top bits; each following byte
// holds six more. U+20AC takes the three-byte branch and becomes E2 82 AC.
void KSAppendUtf8(std::string& out, std::uint64_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

std::string formatReal(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// Runs snprintf with a directive that the argument has been converted for.
template <class T> std::string cformat(const std::string& spec, T value) {
    char buffer[128];
    int n = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
    if (n < 0) {
        return {};
    }
    // snprintf returns the full length without the terminator, even when it had to cut. A result
    // that does not fit, such as one of "%200d", is printed again into a buffer of exactly that
    // length plus one.
    if (static_cast<std::size_t>(n) < sizeof buffer) {
        return std::string(buffer, static_cast<std::size_t>(n));
    }
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::snprintf(big.data(), big.size(), spec.c_str(), value);
    return std::string(big.data(), static_cast<std::size_t>(n));
}

// Pads text to the width of a directive ("-" pads on the right); precision cuts it.
std::string padText(std::string text, const std::string& flags, int width, int precision) {
    // Cutting comes before padding, and both count bytes: "%-5.2s" with "abc" gives "ab" and three
    // blanks.
    if (precision >= 0 && text.size() > static_cast<std::size_t>(precision)) {
        text.resize(static_cast<std::size_t>(precision));
    }
    if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
        std::string pad(static_cast<std::size_t>(width) - text.size(), ' ');
        return flags.find('-') != std::string::npos ? text + pad : pad + text;
    }
    return text;
}

// Brings any kind to a signed integer for the whole-number directives. A real loses its fraction
// (2.9 gives 2), and a text gives its leading decimal number, or 0 if it has none.
std::int64_t asSigned(const KSFormatArg& a) {
    switch (a.kind) {
    case KSFormatArg::Kind::Signed:
        return a.i;
    case KSFormatArg::Kind::Unsigned:
    case KSFormatArg::Kind::Character:
        return static_cast<std::int64_t>(a.u);
    case KSFormatArg::Kind::Real:
        return static_cast<std::int64_t>(a.d);
    case KSFormatArg::Kind::Text:
        return std::strtoll(a.text.c_str(), nullptr, 10);
    }
    return 0;
}

double asReal(const KSFormatArg& a) {
    switch (a.kind) {
    case KSFormatArg::Kind::Real:
        return a.d;
    case KSFormatArg::Kind::Text:
        return std::strtod(a.text.c_str(), nullptr);
    default:
        return static_cast<double>(asSigned(a));
    }
}

void defaultHook(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
}

KSLogHook& hook() {
    // Built on first use, so code that logs during static initialisation already finds a working
    // hook.
    static KSLogHook current = defaultHook;
    return current;
}

} // namespace

std::string KSFormatArg::textValue() const {
    switch (kind) {
    case Kind::Signed:
        return std::to_string(i);
    case Kind::Unsigned:
        return std::to_string(u);
    case Kind::Real:
        return formatReal(d);
    case Kind::Character: {
        std::string out;
        KSAppendUtf8(out, u);
        return out;
    }
    case Kind::Text:
        return text;
    }
    return {};
}

// Arguments are used up from left to right, one for each known directive. "%%" and unknown
// directives take none, and arguments left over at the end are ignored.
std::string KSFormatList(std::string_view format, std::initializer_list<KSFormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16);
    const KSFormatArg* next = args.begin();
    const KSFormatArg* end = args.end();
    std::size_t pos = 0;
    while (pos < format.size()) {
        char ch = format[pos];
        if (ch != '%') {
            out += ch;
            ++pos;
            continue;
        }
        // Remembers where the directive began, so an unknown or unfinished one can be copied out
        // as written.
        std::size_t start = pos++;
        std::string flags;
        while (pos < format.size() && std::strchr("-+ #0", format[pos]) != nullptr) {
            flags += format[pos++];
        }
        int width = 0;
        while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
            width = width * 10 + (format[pos++] - '0');
        }
        // -1 means that no precision was given. A lone dot counts as precision 0, as in printf.
        int precision = -1;
        if (pos < format.size() && format[pos] == '.') {
            ++pos;
            precision = 0;
            while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
                precision = precision * 10 + (format[pos++] - '0');
            }
        }
        while (pos < format.size() && std::strchr("hlLqjzt", format[pos]) != nullptr) {
            ++pos; // length modifiers: the captured argument already knows its size
        }
        // The format ended inside a directive: "50%" comes out as "50%".
        if (pos >= format.size()) {
            out.append(format.substr(start));
            break;
        }
        char conversion = format[pos++];
        if (conversion == '%') {
            out += '%';
            continue;
        }
        // Holds the directive up to its conversion letter, which the cases below add together with
        // the right length: "%5.2lf" leaves "%5.2" here.
        std::string spec = "%" + flags + (width > 0 ? std::to_string(width) : "") +
                           (precision >= 0 ? "." + std::to_string(precision) : "");
        if (std::strchr("@sdiuxXoceEfFgGp", conversion) == nullptr) {
            out.append(format.substr(start, pos - start)); // unknown directive: keep it as written
            continue;
        }
        if (next == end) {
            continue;
        }
        const KSFormatArg& arg = *next++;
        switch (conversion) {
        case '@':
        case 's':
        case 'p':
            // "%p" writes the argument's text as well, not an address. Padding is done with blanks
            // even when the flags hold a 0.
            out += padText(arg.textValue(), flags, width, precision);
            break;
        case 'd':
        case 'i':
            // A text under "%d" is written whole instead of being converted to a number, and the
            // precision is dropped so that it cannot cut the text.
            if (arg.kind == KSFormatArg::Kind::Text && conversion != 'c') {
                out += padText(arg.text, flags, width, -1);
            } else {
                // The macro supplies both length and letter for a 64-bit value, which asSigned
                // returns whatever the argument's first size was; the two must agree for snprintf.
                out += cformat(spec + PRId64, asSigned(arg));
            }
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            // Unsigned and character arguments are taken directly, so values above the signed
            // maximum survive. A negative one wraps to 64 bits: -1 under "%x" gives sixteen f
            // digits, even if it was passed as an int.
            std::uint64_t v =
                arg.kind == KSFormatArg::Kind::Unsigned || arg.kind == KSFormatArg::Kind::Character
                    ? arg.u
                    : static_cast<std::uint64_t>(asSigned(arg));
            const char* length = conversion == 'u'   ? PRIu64
                                 : conversion == 'x' ? PRIx64
                                 : conversion == 'X' ? PRIX64
                                                     : PRIo64;
            out += cformat(spec + length, v);
            break;
        }
        case 'c': {
            std::string text;
            if (arg.kind == KSFormatArg::Kind::Text) {
                text = arg.text.substr(0, 1);
            } else {
                // A number is taken as a code point, so 65 writes "A". Zero writes only the
                // padding, which keeps a null byte out of the line.
                std::uint64_t cp =
                    arg.kind == KSFormatArg::Kind::Signed ? static_cast<std::uint64_t>(arg.i) : arg.u;
                if (cp != 0) {
                    KSAppendUtf8(text, cp);
                }
            }
            out += padText(text, flags, width, -1);
            break;
        }
        default: // e E f F g G
            out += cformat(spec + conversion, asReal(arg));
            break;
        }
    }
    return out;
}

void KSSetLogHook(KSLogHook new_hook) {
    // Calling an empty std::function throws, so the default takes its place and KSLogLine can call
    // the hook without a check.
    hook() = new_hook ? std::move(new_hook) : KSLogHook(defaultHook);
}

void KSLogLine(std::string message) {
    // A message that already ends in a line break gets no second one, and an empty message becomes
    // a blank line.
    if (message.empty() || message.back() != '\n') {
        message += '\n';
    }
    hook()(message);
}
