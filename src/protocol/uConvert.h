#pragma once

// Text <-> number conversions shared by the wire protocol, the project files,
// the property rows and the displays. Every text here is an 8-bit string and
// every number text the system produces uses '.' as decimal separator,
// whatever the user's locale; none of these functions consults the C or Qt
// locale. All of them are pure and may be called from any thread.

#include <cstdint>
#include <string>
#include <string_view>

// Strict decimal integer: optional '-', one or more digits, nothing else, in
// the signed 32-bit range. On failure value is 0 and the answer false.
bool ParseIntText(std::string_view text, int32_t& value);

// The classic integer syntax of project files and property rows: leading
// blanks and tabs, optional sign, then decimal digits or a base prefix ('$',
// 'x', 'X', "0x" hex; '%' binary; '&' octal). A prefixed number may use all
// 32 bits and is read as that bit pattern ("$FFFFFFFF" is -1).
bool ParseIntTextStd(std::string_view text, int32_t& value);

// The input number rule of the protocol: the first ',' or '.' is the decimal
// separator, blanks and control characters at both ends are ignored, then an
// optional sign, digits with an optional fraction and exponent, or inf / nan
// in any letter case. The mantissa needs at least one digit and an exponent
// needs digits, so ".", "E5" and "5E+" are invalid; so is any number whose
// magnitude lies beyond the double range. Numbers too small for a double read
// as (signed) zero. On failure value is 0.0 and the answer false.
bool ParseFloatText(std::string_view text, double& value);

// The general number format: at most 15 significant digits, rounded, trailing
// zeros trimmed, '.' as separator, fixed notation for decimal exponents -5..14
// and "1.5E20" / "1E-6" otherwise. Infinities and not-a-number are written
// "inf", "-inf" and "nan", which ParseFloatText reads back.
bool TryFloatToText(double value, std::string& text);
std::string FloatToText(double value);

// The general number format with its separator turned into a comma, as every
// number in a project file is written.
std::string FloatToTextComma(double value);

std::string BoolToText(bool value);
// "true..." gives true, "false..." gives false (case-sensitive prefix match).
bool TextToBool(std::string_view text, bool& value);

// "$" and exactly eight upper-case hex digits of the 32-bit pattern.
std::string IntToHexText(int32_t value);

// Cuts (never rounds) or pads the decimals of a number text to n places; the
// separator and any exponent part of the input stay as they are.
std::string FormatDecimals(std::string_view text, int decimals, bool fixed);

// Decimal order of magnitude: 1000 -> 3, 5 -> 1, 1 -> 0, 0.5 -> -1, 0 -> -100.
int DecimalExponent(double value);

// String search. Positions count from 1; 0 means "not found". An end
// position bounds the search and is clamped to the text's length.
int FindText(std::string_view text, std::string_view what, int start, int end);
int FindText(std::string_view text, std::string_view what, int start = 1);
int FindAny(std::string_view text, std::string_view set, int start, int end);
int FindAny(std::string_view text, std::string_view set, int start = 1);
int FindNone(std::string_view text, std::string_view set, int start, int end);
int FindNone(std::string_view text, std::string_view set, int start = 1);
// Last position in start..end that is neither blank nor tab; start - 1 if none.
int LastNonBlank(std::string_view text, int start, int end);
std::string CopyRange(std::string_view text, int start, int end);
std::string CopyFrom(std::string_view text, int start);
// Whether `what` stands at position pos and ends at or before end.
bool MatchAt(std::string_view text, std::string_view what, int pos, int end);
// As MatchAt, with the text's letters A..Z lowered first; `what` is lower case.
bool MatchAtLower(std::string_view text, std::string_view what, int pos, int end);
