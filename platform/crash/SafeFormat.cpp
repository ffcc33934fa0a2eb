/*
 * Turns a printf-style format into text in a caller's fixed buffer, and gathers such pieces for a
 * file descriptor. SafeFormatV walks the format once and sends text and converted arguments into a
 * Sink, which drops whatever exceeds the room. ReportBuffer uses it to append behind its pending
 * text and passes the accumulated block to WriteAll. Its class has no flushing destructor, so the
 * last Printf must be followed by a Flush.
 */
#include "platform/crash/SafeFormat.h"

#include <cerrno>
#include <cstdint>
#include <unistd.h>

namespace platform::crash {
namespace {

// Appends characters while room remains; counts what was kept.
struct Sink {
    char* out;
    std::size_t cap;  // characters that may be stored (the terminator excluded)
    std::size_t length = 0;

    // Characters past the room are dropped silently, so length never exceeds cap and callers need
    // no checks of their own.
    void Put(char c) {
        if (length < cap) out[length++] = c;
    }
    void Repeat(char c, int count) {
        for (int i = 0; i < count; ++i) Put(c);
    }
};

// Digits of `value` in `base`, lowest first; answers how many.
int Digits(std::uint64_t value, unsigned base, bool upper, char* digits) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    int n = 0;
    // The test comes after the first digit, so that zero gives "0" rather than an empty number.
    do {
        digits[n++] = set[value % base];
        value /= base;
    } while (value != 0);
    return n;
}

// The sign goes after space padding but before zero padding: -42 in width 6 becomes "   -42", or
// "-00042" with the zero flag.
void PutField(Sink& sink, const char* body, int bodyLength, bool negative, int width, bool left,
              bool zero) {
    const int total = bodyLength + (negative ? 1 : 0);
    const int pad = width > total ? width - total : 0;
    if (!left && !zero) sink.Repeat(' ', pad);
    if (negative) sink.Put('-');
    if (!left && zero) sink.Repeat('0', pad);
    for (int i = 0; i < bodyLength; ++i) sink.Put(body[i]);
    if (left) sink.Repeat(' ', pad);
}

void PutNumber(Sink& sink, std::uint64_t magnitude, bool negative, unsigned base, bool upper,
               int width, bool left, bool zero) {
    // A 64-bit value needs at most 20 decimal or 16 hexadecimal digits, so 24 is enough without a
    // terminator.
    char digits[24];
    int n = Digits(magnitude, base, upper, digits);
    char body[24];
    for (int i = 0; i < n; ++i) body[i] = digits[n - 1 - i];
    // Left alignment overrides the zero flag, since zeros appended after the digits would change
    // the number.
    PutField(sink, body, n, negative, width, left, zero && !left);
}

}  // namespace

std::size_t SafeFormatV(char* out, std::size_t cap, const char* format, va_list args) {
    if (cap == 0) return 0;
    // One place is held back here for the terminator written at the end.
    Sink sink{out, cap - 1};
    for (const char* f = format; *f; ++f) {
        if (*f != '%') {
            sink.Put(*f);
            continue;
        }
        ++f;
        bool left = false, zero = false;
        for (;; ++f) {
            if (*f == '-') left = true;
            else if (*f == '0') zero = true;
            else break;
        }
        int width = 0;
        while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
        int precision = -1;
        if (*f == '.') {
            ++f;
            precision = 0;
            while (*f >= '0' && *f <= '9') precision = precision * 10 + (*f++ - '0');
        }
        int longs = 0;
        bool size = false;
        for (;; ++f) {
            if (*f == 'l') ++longs;
            else if (*f == 'z') size = true;
            else break;
        }
        const bool wide = longs > 0 || size;
        switch (*f) {
            case 'd':
            case 'i': {
                // long and long long are both 64 bits wide here.
                std::int64_t v = wide ? static_cast<std::int64_t>(va_arg(args, long long))
                                      : va_arg(args, int);
                const bool negative = v < 0;
                // Negating in unsigned arithmetic also works for the lowest 64-bit value, whose
                // magnitude 2^63 has no signed counterpart.
                const std::uint64_t magnitude =
                    negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
                PutNumber(sink, magnitude, negative, 10, false, width, left, zero);
                break;
            }
            case 'u':
            case 'x':
            case 'X': {
                std::uint64_t v = wide ? static_cast<std::uint64_t>(va_arg(args, unsigned long long))
                                       : va_arg(args, unsigned);
                PutNumber(sink, v, false, *f == 'u' ? 10 : 16, *f == 'X', width, left, zero);
                break;
            }
            case 'p': {
                const auto v = reinterpret_cast<std::uintptr_t>(va_arg(args, void*));
                sink.Put('0');
                sink.Put('x');
                // The prefix takes two columns of the field, so a width of 18 leaves 16 for the
                // digits.
                PutNumber(sink, v, false, 16, false, width > 2 ? width - 2 : 0, left, zero);
                break;
            }
            case 'c': {
                const char c = static_cast<char>(va_arg(args, int));
                PutField(sink, &c, 1, false, width, left, false);
                break;
            }
            case 's': {
                const char* s = va_arg(args, const char*);
                if (!s) s = "(null)";
                int n = 0;
                while (s[n] && (precision < 0 || n < precision)) ++n;
                PutField(sink, s, n, false, width, left, false);
                break;
            }
            case '%':
                sink.Put('%');
                break;
            case '\0':
                // Stepping back lets the outer loop's increment land on the terminator again
                // instead of running past it.
                --f;  // a lone '%' at the end: stop at the terminator
                break;
            // An unknown conversion is echoed as written and consumes no argument.
            default:
                sink.Put('%');
                sink.Put(*f);
                break;
        }
    }
    out[sink.length] = '\0';
    return sink.length;
}

std::size_t SafeFormat(char* out, std::size_t cap, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::size_t n = SafeFormatV(out, cap, format, args);
    va_end(args);
    return n;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        // An interrupted call has written nothing, so the same range is tried again.
        if (n < 0 && errno == EINTR) continue;
        // A result of zero counts as failure too; otherwise the loop might never end.
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void ReportBuffer::Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintfV(format, args);
    va_end(args);
}

void ReportBuffer::PrintfV(const char* format, va_list args) {
    // At the limit of 8192 - 1024 - 1 = 7167 pending characters, a full piece and its terminator
    // take 1025 more and end exactly at 8192.
    if (mPending > kFlushAbove) Flush();
    // The terminator is not counted, so the next piece overwrites it.
    mPending += SafeFormatV(mText + mPending, kMaxPiece + 1, format, args);
}

bool ReportBuffer::Flush() {
    // mFailed is never cleared here: after one failed write, later flushes still try to write but
    // keep answering false.
    if (mPending > 0 && !WriteAll(mFd, mText, mPending)) mFailed = true;
    mPending = 0;
    return !mFailed;
}

}  // namespace platform::crash
