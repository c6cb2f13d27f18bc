#pragma once
// printf-style formatting and logging, type-safe: every argument is captured with its type and
// converted to what its directive asks for. Directives: "%@" (any value's text: strings, numbers,
// objects, property-list values, geometry), "%s", "%i", "%d", "%u", "%x", "%f", "%g", "%e", "%c",
// "%%", with the usual flags, widths and precisions ("%02d", "%-10s", "%.2f"). A directive without
// an argument writes nothing.

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

class KSObject;

// One captured argument.
class KSFormatArg {
public:
    enum class Kind { Signed, Unsigned, Real, Text, Character };

    template <class T>
    requires(std::is_integral_v<T>&& std::is_signed_v<T> && !std::is_same_v<T, char>) KSFormatArg(T v)
        : kind(Kind::Signed), i(v) {}
    template <class T>
    requires(std::is_integral_v<T>&& std::is_unsigned_v<T> && !std::is_same_v<T, bool> &&
             !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>) KSFormatArg(T v)
        : kind(Kind::Unsigned), u(v) {}
    KSFormatArg(bool v) : kind(Kind::Signed), i(v ? 1 : 0) {}
    KSFormatArg(char v) : kind(Kind::Character), u(static_cast<unsigned char>(v)) {}
    KSFormatArg(char16_t v) : kind(Kind::Character), u(v) {}
    KSFormatArg(char32_t v) : kind(Kind::Character), u(v) {}
    KSFormatArg(double v) : kind(Kind::Real), d(v) {}
    KSFormatArg(float v) : kind(Kind::Real), d(v) {}
    KSFormatArg(const char* v) : kind(Kind::Text), text(v ? v : "(null)") {}
    KSFormatArg(std::string_view v) : kind(Kind::Text), text(v) {}
    KSFormatArg(const std::string& v) : kind(Kind::Text), text(v) {}
    KSFormatArg(std::nullptr_t) : kind(Kind::Text), text("(null)") {}
    // Anything with a text of its own: a member description() or a free KSDescription found by lookup.
    template <class T>
    requires requires(const T& t) { t.description(); }
    KSFormatArg(const T& v) : kind(Kind::Text), text(v.description()) {}
    template <class T>
    requires(
        !requires(const T& t) { t.description(); } && requires(const T& t) { KSDescription(t); })
        KSFormatArg(const T& v)
        : kind(Kind::Text), text(KSDescription(v)) {}
    template <class T>
    requires requires(const T& t) { t.description(); }
    KSFormatArg(const std::shared_ptr<T>& p) : kind(Kind::Text), text(p ? p->description() : "(null)") {}
    template <class T>
    requires requires(const T& t) { t.description(); }
    KSFormatArg(T* p) : kind(Kind::Text), text(p ? p->description() : "(null)") {}

    Kind kind;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0.0;
    std::string text;

    // The argument as "%@" writes it.
    std::string textValue() const;
};

std::string KSFormatList(std::string_view format, std::initializer_list<KSFormatArg> args);

template <class... Args> std::string KSFormat(std::string_view format, const Args&... args) {
    return KSFormatList(format, {KSFormatArg(args)...});
}

// Appends the UTF-8 form of one code point (nothing for values beyond Unicode).
void KSAppendUtf8(std::string& out, std::uint64_t code_point);

// The log hook receives each finished line, ending in a line break, and writes it somewhere.
using KSLogHook = std::function<void(std::string_view line)>;

// Installs a hook; an empty hook restores the default (standard error).
void KSSetLogHook(KSLogHook hook);

void KSLogLine(std::string message);

template <class... Args> void KSLog(std::string_view format, const Args&... args) {
    KSLogLine(KSFormatList(format, {KSFormatArg(args)...}));
}
