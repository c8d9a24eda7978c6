/*
 * Converts between numbers and text and searches strings by 1-based positions. ParseFloatText
 * trims padding, takes the inf and nan words itself, tries a complete from_chars conversion first
 * and hands any other text to ParseFloatSlow, which checks the syntax with a comma or dot
 * separator and uses MagnitudeOverflows to tell overflow (refused) from underflow (zero). Both
 * integer parsers share ReadDigits with a limit chosen by sign and base. TryFloatToText rebuilds
 * the general format from a 15-digit scientific rendering. The search helpers share ClampRange,
 * and FindFirst and MatchAtWith differ only by the predicate or fold they are given.
 */
#include "uConvert.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Blanks and control characters count as padding around a number.
bool IsPadding(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsLower(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (LowerAscii(text[i]) != lower[i])
            return false;
    return true;
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = LowerAscii(c);
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    // 99 is at least every base used here (2, 8, 10, 16), so ReadDigits refuses any character that
    // is not a digit or letter; a letter past the base, such as 'g' (16) in base 16, is refused
    // the same way.
    return 99;
}

// Reads digits of the given base as an unsigned value; false on overflow of
// `limit`, on a foreign character or on an empty run.
bool ReadDigits(std::string_view digits, unsigned base, uint64_t limit, uint64_t& out)
{
    if (digits.empty())
        return false;
    uint64_t v = 0;
    for (char c : digits) {
        const int d = DigitValue(c);
        if (d >= static_cast<int>(base))
            return false;
        v = v * base + static_cast<unsigned>(d);
        // Checking after every digit keeps v at or below a limit under 2^32 before the next
        // multiply, so v * base + d cannot wrap a uint64.
        if (v > limit)
            return false;
    }
    out = v;
    return true;
}

// Decimal order of magnitude of a syntactically valid mantissa/exponent whose
// conversion left the double range: positive means overflow.
bool MagnitudeOverflows(std::string_view intDigits, std::string_view fracDigits,
                        std::string_view expText)
{
    int64_t exp = 0;
    bool expNeg = false;
    size_t i = 0;
    if (i < expText.size() && (expText[i] == '+' || expText[i] == '-'))
        expNeg = expText[i++] == '-';
    for (; i < expText.size(); ++i)
        exp = std::min<int64_t>(exp * 10 + (expText[i] - '0'), int64_t{1} << 40);
    if (expNeg)
        exp = -exp;
    // The order of magnitude is the first nonzero digit's place plus the exponent: int digits
    // "0012" with exponent 400 give 4 - 2 - 1 + 400 = 401 (overflow); no nonzero int digit and
    // frac digits "0005" with exponent -400 give -3 - 1 - 400 = -404 (underflow).
    const size_t firstInt = intDigits.find_first_not_of('0');
    int64_t mag;
    if (firstInt != std::string_view::npos) {
        mag = static_cast<int64_t>(intDigits.size() - firstInt) - 1 + exp;
    } else {
        const size_t firstFrac = fracDigits.find_first_not_of('0');
        mag = -static_cast<int64_t>(firstFrac) - 1 + exp;
    }
    return mag > 0;
}

} // namespace

bool ParseIntText(std::string_view text, int32_t& value)
{
    value = 0;
    bool neg = false;
    if (!text.empty() && text.front() == '-') {
        neg = true;
        text.remove_prefix(1);
    }
    uint64_t v = 0;
    // The negative limit is one larger, so "-2147483648" is accepted while "2147483648" is
    // refused.
    const uint64_t limit = neg ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
    if (!ReadDigits(text, 10, limit, v))
        return false;
    // Negating in int64 keeps -2^31 from overflowing before the cast.
    value = static_cast<int32_t>(neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
    return true;
}

bool ParseIntTextStd(std::string_view text, int32_t& value)
{
    value = 0;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        neg = text[i++] == '-';
    std::string_view rest = text.substr(i);
    unsigned base = 10;
    if (!rest.empty()) {
        // The single-character prefixes are tested before "0x", so "0x1F" reaches the second test;
        // a bare "0" stays decimal.
        if (rest.front() == '$' || rest.front() == 'x' || rest.front() == 'X') {
            base = 16;
            rest.remove_prefix(1);
        } else if (rest.size() > 1 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
            base = 16;
            rest.remove_prefix(2);
        } else if (rest.front() == '%') {
            base = 2;
            rest.remove_prefix(1);
        } else if (rest.front() == '&') {
            base = 8;
            rest.remove_prefix(1);
        }
    }
    uint64_t v = 0;
    if (base == 10) {
        const uint64_t limit = neg ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1;
        if (!ReadDigits(rest, 10, limit, v))
            return false;
        value = static_cast<int32_t>(neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
        return true;
    }
    // Prefixed numbers take the full 32-bit range and are kept as a bit pattern: "$FFFFFFFF" gives
    // 0xFFFFFFFF, cast to -1; "-$1" gives 0 - 1, the same -1.
    if (!ReadDigits(rest, base, 0xFFFFFFFFu, v))
        return false;
    uint32_t bits = static_cast<uint32_t>(v);
    if (neg)
        bits = 0u - bits;
    value = static_cast<int32_t>(bits);
    return true;
}

namespace {

// The full rule, for texts the fast path of ParseFloatText does not settle:
// a decimal comma, or a magnitude outside the double range. `text` is already
// trimmed; `sepPos` is the position of the first ',' or '.' in it.
bool ParseFloatSlow(std::string_view text, size_t sepPos, double& value)
{
    const size_t e = text.size();
    size_t i = 0;
    bool neg = false;
    // text is never empty here, because ParseFloatText refuses an empty trimmed text first.
    if (text[i] == '+' || text[i] == '-')
        neg = text[i++] == '-';

    const size_t intStart = i;
    while (i < e && IsDigit(text[i]))
        ++i;
    const std::string_view intDigits = text.substr(intStart, i - intStart);
    std::string_view fracDigits;
    size_t sepAt = std::string_view::npos;
    // Only the first separator opens a fraction; in "1.2.3" the second '.' stops the scan early
    // and the i != e test refuses it.
    if (i < e && i == sepPos) {
        sepAt = i++;
        const size_t fracStart = i;
        while (i < e && IsDigit(text[i]))
            ++i;
        fracDigits = text.substr(fracStart, i - fracStart);
    }
    if (intDigits.empty() && fracDigits.empty())
        return false;
    std::string_view expText;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        const size_t expStart = ++i;
        if (i < e && (text[i] == '+' || text[i] == '-'))
            ++i;
        const size_t expDigits = i;
        while (i < e && IsDigit(text[i]))
            ++i;
        if (i == expDigits)
            return false;
        expText = text.substr(expStart, i - expStart);
    }
    if (i != e)
        return false;

    // The syntax is settled; from_chars converts the unsigned part with the
    // separator written as '.'.
    std::string copy(text.substr(intStart));
    // copy starts after the sign, so the separator's index is shifted by intStart; the sign is
    // applied at the end.
    if (sepAt != std::string_view::npos)
        copy[sepAt - intStart] = '.';
    double v = 0.0;
    const auto res =
        std::from_chars(copy.data(), copy.data() + copy.size(), v, std::chars_format::general);
    // Out of range means too large or too small; a too small value becomes zero and still gets the
    // sign, so "-1e-400" reads as -0.0.
    if (res.ec == std::errc::result_out_of_range) {
        if (MagnitudeOverflows(intDigits, fracDigits, expText))
            return false;
        v = 0.0;
    } else if (res.ec != std::errc() || res.ptr != copy.data() + copy.size()) {
        return false;
    }
    value = neg ? -v : v;
    return true;
}

} // namespace

bool ParseFloatText(std::string_view text, double& value)
{
    value = 0.0;
    size_t b = 0;
    size_t e = text.size();
    // Padding is any byte up to 32, at both ends; a text of padding only is refused.
    while (b < e && IsPadding(text[b]))
        ++b;
    while (e > b && IsPadding(text[e - 1]))
        --e;
    if (b == e)
        return false;
    text = text.substr(b, e - b);

    size_t i = 0;
    bool neg = false;
    if (text[i] == '+' || text[i] == '-')
        neg = text[i++] == '-';
    if (i == text.size())
        return false;
    const char first = text[i];
    // Past the sign, text that starts with neither a digit nor a separator can only be one of the
    // two words; this also refuses "--5" before from_chars could read "-5".
    if (!IsDigit(first) && first != '.' && first != ',') {
        const std::string_view word = text.substr(i);
        if (EqualsLower(word, "inf")) {
            value = neg ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
            return true;
        }
        if (EqualsLower(word, "nan")) {
            value = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
        return false;
    }

    // Fast path: with a '.' separator (or none) the number syntax is exactly
    // what from_chars reads, so a complete conversion settles it.
    double v = 0.0;
    const char* last = text.data() + text.size();
    // Conversion starts after the sign, because from_chars refuses a leading '+'. A comma, an
    // out-of-range value or bad syntax fails this test and goes to the slow path.
    const auto res = std::from_chars(text.data() + i, last, v, std::chars_format::general);
    if (res.ec == std::errc() && res.ptr == last) {
        value = neg ? -v : v;
        return true;
    }
    // The search runs on the trimmed text; a sign at its front is not a separator, so sepPos
    // points past it.
    return ParseFloatSlow(text, text.find_first_of(",."), value);
}

bool TryFloatToText(double value, std::string& text)
{
    text.clear();
    if (std::isnan(value)) {
        text = "nan";
        return true;
    }
    if (std::isinf(value)) {
        text = value < 0 ? "-inf" : "inf";
        return true;
    }
    if (value == 0.0) {
        text = "0";
        return true;
    }
    // 15 significant digits: one before the point, 14 after.
    std::array<char, 40> buf;
    // Scientific format with 14 decimals rounds to 15 significant digits, such as
    // "1.23450000000000e+03" for 1234.5; 40 bytes hold any such result.
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value,
                                   std::chars_format::scientific, 14);
    if (res.ec != std::errc())
        return false;
    std::string_view s(buf.data(), static_cast<size_t>(res.ptr - buf.data()));
    const bool neg = s.front() == '-';
    if (neg)
        s.remove_prefix(1);
    const size_t ePos = s.find('e');
    int exp = 0;
    // The exponent's '+' is skipped because from_chars for integers accepts '-' but not '+'.
    std::from_chars(s.data() + ePos + (s[ePos + 1] == '+' ? 2 : 1), s.data() + s.size(), exp);

    std::array<char, 15> digits;
    int count = 0;
    // The mantissa's digits are gathered without the point, then trailing zeros are dropped:
    // 1234.5 keeps "12345", count 5.
    for (size_t k = 0; k < ePos; ++k)
        if (s[k] != '.')
            digits[static_cast<size_t>(count++)] = s[k];
    while (count > 1 && digits[static_cast<size_t>(count - 1)] == '0')
        --count;

    if (neg)
        text += '-';
    // Exponents -5..14 are written in fixed notation: 0.00012 has exp -4, giving "0." + "000" +
    // "12"; 1e-6 (exp -6) becomes "1E-6" and 1.5e20 becomes "1.5E20".
    if (exp >= -5 && exp <= 14) {
        if (exp < 0) {
            text += "0.";
            text.append(static_cast<size_t>(-exp - 1), '0');
            text.append(digits.data(), static_cast<size_t>(count));
        } else {
            const int intLen = exp + 1;
            for (int k = 0; k < intLen; ++k)
                text += k < count ? digits[static_cast<size_t>(k)] : '0';
            if (count > intLen) {
                text += '.';
                text.append(digits.data() + intLen, static_cast<size_t>(count - intLen));
            }
        }
    } else {
        text += digits[0];
        if (count > 1) {
            text += '.';
            text.append(digits.data() + 1, static_cast<size_t>(count - 1));
        }
        text += 'E';
        text += std::to_string(exp);
    }
    return true;
}

std::string FloatToText(double value)
{
    std::string text;
    // The success flag is dropped; on failure TryFloatToText has only cleared the text, so the
    // answer is empty.
    TryFloatToText(value, text);
    return text;
}

std::string FloatToTextComma(double value)
{
    std::string text = FloatToText(value);
    // The general format has at most one separator, so the first one is the only one to turn.
    const size_t p = text.find_first_of(",.");
    if (p != std::string::npos)
        text[p] = ',';
    return text;
}

std::string BoolToText(bool value)
{
    return value ? "true" : "false";
}

bool TextToBool(std::string_view text, bool& value)
{
    value = false;
    // Only the prefix is compared, so "trueish" gives true and "True" fails with value false.
    if (text.starts_with("true")) {
        value = true;
        return true;
    }
    return text.starts_with("false");
}

std::string IntToHexText(int32_t value)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text = "$00000000";
    uint32_t bits = static_cast<uint32_t>(value);
    // Nibbles are written from position 8 down to 1, lowest first; position 0 keeps '$'. For
    // example, -1 gives "$FFFFFFFF".
    for (int k = 8; k >= 1; --k) {
        text[static_cast<size_t>(k)] = hex[bits & 0xF];
        bits >>= 4;
    }
    return text;
}

std::string FormatDecimals(std::string_view text, int decimals, bool fixed)
{
    // Negative counts act as zero decimals.
    const int n = std::max(decimals, 0);
    const size_t ePos = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, ePos);
    const std::string_view expPart =
        ePos == std::string_view::npos ? std::string_view{} : text.substr(ePos);
    std::string result;
    const size_t sep = mantissa.find_first_of(",.");
    if (sep == std::string_view::npos) {
        result = mantissa;
        if (fixed && n > 0) {
            result += '.';
            result.append(static_cast<size_t>(n), '0');
        }
    } else {
        // f counts the digits after the separator: "3.14159" with 2 gives "3.14", "3.1" with 3 and
        // fixed gives "3.100", "3.1" with 0 gives "3", and "1.5E20" with 0 gives "1E20".
        const int f = static_cast<int>(mantissa.size() - sep - 1);
        if (f <= n) {
            result = mantissa;
            if (fixed)
                result.append(static_cast<size_t>(n - f), '0');
        } else if (n > 0) {
            result = mantissa.substr(0, sep + 1 + static_cast<size_t>(n));
        } else {
            result = mantissa.substr(0, sep);
        }
    }
    result += expPart;
    return result;
}

int DecimalExponent(double value)
{
    // Each loop divides or multiplies by ten until x crosses 1, so 1000 goes 100, 10, 1 for 3. The
    // 100-step cap ends the loops for 0 (-100) and infinity (100); NaN enters neither loop and
    // gives 0.
    double x = std::fabs(value);
    int n = 0;
    if (x > 1) {
        while (x > 1 && n < 100) {
            x /= 10;
            ++n;
        }
        return n;
    }
    while (x < 1 && n < 100) {
        x *= 10;
        ++n;
    }
    return -n;
}

namespace {

int Len(std::string_view text)
{
    return static_cast<int>(text.size());
}

// Clamps a 1-based range to the text; answers false when it is empty.
bool ClampRange(std::string_view text, int& start, int& end)
{
    // Raising start to 1 and lowering end to the length can leave start > end, for example when
    // start lies past the text; every caller treats that as nothing to search.
    start = std::max(start, 1);
    end = std::min(end, Len(text));
    return start <= end;
}

template <typename Pred> int FindFirst(std::string_view text, int start, int end, Pred pred)
{
    if (!ClampRange(text, start, end))
        return 0;
    for (int p = start; p <= end; ++p)
        if (pred(text[static_cast<size_t>(p - 1)]))
            return p;
    return 0;
}

} // namespace

int FindText(std::string_view text, std::string_view what, int start, int end)
{
    if (what.empty() || !ClampRange(text, start, end))
        return 0;
    // last is the final start at which `what` still fits before end; when `what` is longer than
    // the range, the loop does not run and the answer is 0.
    const int last = end - Len(what) + 1;
    for (int p = start; p <= last; ++p)
        if (text.compare(static_cast<size_t>(p - 1), what.size(), what) == 0)
            return p;
    return 0;
}

int FindText(std::string_view text, std::string_view what, int start)
{
    return FindText(text, what, start, Len(text));
}

int FindAny(std::string_view text, std::string_view set, int start, int end)
{
    return FindFirst(text, start, end,
                     [set](char c) { return set.find(c) != std::string_view::npos; });
}

int FindAny(std::string_view text, std::string_view set, int start)
{
    return FindAny(text, set, start, Len(text));
}

int FindNone(std::string_view text, std::string_view set, int start, int end)
{
    return FindFirst(text, start, end,
                     [set](char c) { return set.find(c) == std::string_view::npos; });
}

int FindNone(std::string_view text, std::string_view set, int start)
{
    return FindNone(text, set, start, Len(text));
}

int LastNonBlank(std::string_view text, int start, int end)
{
    // The caller's start is kept before clamping, so "none" is always start - 1 as given, for
    // example -1 for a start of 0.
    const int first = start;
    if (!ClampRange(text, start, end))
        return first - 1;
    for (int p = end; p >= start; --p) {
        const char c = text[static_cast<size_t>(p - 1)];
        if (c != ' ' && c != '\t')
            return p;
    }
    return first - 1;
}

std::string CopyRange(std::string_view text, int start, int end)
{
    if (!ClampRange(text, start, end))
        return {};
    return std::string(
        text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(end - start + 1)));
}

std::string CopyFrom(std::string_view text, int start)
{
    return CopyRange(text, start, Len(text));
}

namespace {

template <typename Fold>
bool MatchAtWith(std::string_view text, std::string_view what, int pos, int end, Fold fold)
{
    if (pos < 1)
        return false;
    // The match must end at or before both end and the text's length: MatchAt("abc", "bc", 2, 3)
    // is true, with end 2 it is false.
    const int last = pos + Len(what) - 1;
    if (last > std::min(end, Len(text)))
        return false;
    for (size_t k = 0; k < what.size(); ++k)
        if (fold(text[static_cast<size_t>(pos - 1) + k]) != what[k])
            return false;
    return true;
}

} // namespace

bool MatchAt(std::string_view text, std::string_view what, int pos, int end)
{
    return MatchAtWith(text, what, pos, end, [](char c) { return c; });
}

bool MatchAtLower(std::string_view text, std::string_view what, int pos, int end)
{
    // Only the text side is lowered, so an upper-case letter in `what` never matches.
    return MatchAtWith(text, what, pos, end, LowerAscii);
}
