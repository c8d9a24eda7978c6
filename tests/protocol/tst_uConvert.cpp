/*
 * Data-driven tests for the text and number helpers: a strict decimal integer parse, a permissive
 * one with prefixes for hex, binary and octal, a float parse that accepts a point or a comma,
 * 15-digit float formatting, bool and hex text, cutting decimals, the decimal exponent, and
 * 1-based text search. Parse tests start the output at a sentinel value and expect 0 or false
 * after a failure, so a failing parse must still overwrite its output. Round-trip rows pair each
 * formatter with the parser that must read its text back.
 */
#include "TestMain.h"

#include "protocol/uConvert.h"

#include <QtTest>
#include <cmath>
#include <limits>

class TestConvert : public QObject
{
    Q_OBJECT

private slots:
    void parseIntText_data();
    void parseIntText();
    void parseIntTextStd_data();
    void parseIntTextStd();
    void parseFloatText_data();
    void parseFloatText();
    void parseFloatTextSpecial_data();
    void parseFloatTextSpecial();
    void floatToText_data();
    void floatToText();
    void floatToTextRoundTrip_data();
    void floatToTextRoundTrip();
    void floatToTextComma_data();
    void floatToTextComma();
    void boolText_data();
    void boolText();
    void intToHexText_data();
    void intToHexText();
    void formatDecimals_data();
    void formatDecimals();
    void decimalExponent_data();
    void decimalExponent();
    void search();
};

void TestConvert::parseIntText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    // The strict parse takes only an optional minus and decimal digits; a plus sign, blanks, a
    // prefix or any overflow past the 32-bit range is refused.
    QTest::newRow("plain") << QByteArray("42") << true << 42;
    QTest::newRow("negative") << QByteArray("-12") << true << -12;
    QTest::newRow("leading zeros") << QByteArray("007") << true << 7;
    QTest::newRow("max") << QByteArray("2147483647") << true << 2147483647;
    QTest::newRow("min") << QByteArray("-2147483648") << true << int(-2147483648LL);
    QTest::newRow("above max") << QByteArray("2147483648") << false << 0;
    QTest::newRow("below min") << QByteArray("-2147483649") << false << 0;
    QTest::newRow("huge") << QByteArray("99999999999999999999999") << false << 0;
    QTest::newRow("plus") << QByteArray("+12") << false << 0;
    QTest::newRow("leading blank") << QByteArray(" 12") << false << 0;
    QTest::newRow("trailing blank") << QByteArray("12 ") << false << 0;
    QTest::newRow("minus alone") << QByteArray("-") << false << 0;
    QTest::newRow("empty") << QByteArray("") << false << 0;
    QTest::newRow("hex") << QByteArray("$10") << false << 0;
    QTest::newRow("letters") << QByteArray("1a") << false << 0;
}

void TestConvert::parseIntText()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    // The sentinel 99 never matches an expected value, and every failing row expects 0.
    int32_t v = 99;
    QCOMPARE(ParseIntText(text.toStdString(), v), ok);
    QCOMPARE(v, value);
}

void TestConvert::parseIntTextStd_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("dollar 255") << QByteArray("$000000FF") << true << 255;
    // Hex fills all 32 bits as a bit pattern, so $FFFFFFFF reads as -1 and $8000000F as a negative
    // number, while decimal 2147483648 below is refused as an overflow.
    QTest::newRow("dollar all bits") << QByteArray("$FFFFFFFF") << true << -1;
    QTest::newRow("system colour") << QByteArray("$8000000F") << true << int(0x8000000Fu);
    QTest::newRow("lower hex digits") << QByteArray("$ff") << true << 255;
    QTest::newRow("x prefix") << QByteArray("x1F") << true << 31;
    QTest::newRow("X prefix") << QByteArray("X1F") << true << 31;
    QTest::newRow("0x prefix") << QByteArray("0x1F") << true << 31;
    // % marks binary and & marks octal: %101 is 5 and &17 is 15.
    QTest::newRow("binary") << QByteArray("%101") << true << 5;
    QTest::newRow("octal") << QByteArray("&17") << true << 15;
    // Leading blanks, tabs and a plus sign are accepted here, but a trailing blank is still
    // refused.
    QTest::newRow("leading blank") << QByteArray(" 12") << true << 12;
    QTest::newRow("leading tab") << QByteArray("\t12") << true << 12;
    QTest::newRow("plus") << QByteArray("+12") << true << 12;
    QTest::newRow("negative hex") << QByteArray("-$10") << true << -16;
    QTest::newRow("trailing blank") << QByteArray("12 ") << false << 0;
    QTest::newRow("decimal overflow") << QByteArray("2147483648") << false << 0;
    // Nine hex digits exceed 32 bits and are refused, not wrapped.
    QTest::newRow("hex overflow") << QByteArray("$100000000") << false << 0;
    QTest::newRow("prefix alone") << QByteArray("$") << false << 0;
    QTest::newRow("bad binary digit") << QByteArray("%102") << false << 0;
    QTest::newRow("empty") << QByteArray("") << false << 0;
}

void TestConvert::parseIntTextStd()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    int32_t v = 99;
    QCOMPARE(ParseIntTextStd(text.toStdString(), v), ok);
    QCOMPARE(v, value);
}

void TestConvert::parseFloatText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("comma") << QByteArray("12,5") << true << 12.5;
    QTest::newRow("point") << QByteArray("12.5") << true << 12.5;
    QTest::newRow("padded") << QByteArray(" 7 ") << true << 7.0;
    // Control characters are trimmed from both ends like blanks.
    QTest::newRow("control padding") << QByteArray("\t\r7\n") << true << 7.0;
    QTest::newRow("negative") << QByteArray("-3.25") << true << -3.25;
    QTest::newRow("plus") << QByteArray("+3") << true << 3.0;
    QTest::newRow("exponent") << QByteArray("1.5E20") << true << 1.5e20;
    QTest::newRow("exponent lower signed") << QByteArray("25e-1") << true << 2.5;
    QTest::newRow("exponent plus") << QByteArray("2e+3") << true << 2000.0;
    QTest::newRow("comma with exponent") << QByteArray("1,5e2") << true << 150.0;
    QTest::newRow("no integer digits") << QByteArray(",5") << true << 0.5;
    QTest::newRow("no fraction digits") << QByteArray("5.") << true << 5.0;
    // The 1 after 100 zeros lies far below double precision, so the value equals 1.0 exactly.
    QTest::newRow("long comma text")
        << QByteArray("1,") + QByteArray(100, '0') + "1" << true << 1.0;
    // Underflow is accepted as 0, but overflow such as 1E400 is refused.
    QTest::newRow("underflow reads zero") << QByteArray("1E-400") << true << 0.0;
    QTest::newRow("three parts") << QByteArray("1,2,3") << false << 0.0;
    // Mixing a comma and a point is refused, so a comma never acts as a digit group separator.
    QTest::newRow("grouping and point") << QByteArray("1,000.5") << false << 0.0;
    QTest::newRow("two points") << QByteArray("1.2.3") << false << 0.0;
    QTest::newRow("inner blank") << QByteArray("1 2") << false << 0.0;
    QTest::newRow("empty") << QByteArray("") << false << 0.0;
    QTest::newRow("blank") << QByteArray("  ") << false << 0.0;
    QTest::newRow("separator alone") << QByteArray(".") << false << 0.0;
    QTest::newRow("sign alone") << QByteArray("-") << false << 0.0;
    QTest::newRow("exponent without mantissa") << QByteArray("E5") << false << 0.0;
    QTest::newRow("exponent without digits") << QByteArray("5E+") << false << 0.0;
    QTest::newRow("exponent letter alone") << QByteArray("5e") << false << 0.0;
    QTest::newRow("beyond double range") << QByteArray("1E400") << false << 0.0;
    QTest::newRow("beyond range by digits") << QByteArray(QByteArray(400, '9')) << false << 0.0;
    // The spelled-out word is refused although "inf" is accepted in the special-value rows.
    QTest::newRow("infinity word") << QByteArray("infinity") << false << 0.0;
    QTest::newRow("hex") << QByteArray("0x10") << false << 0.0;
    QTest::newRow("double sign") << QByteArray("--1") << false << 0.0;
    QTest::newRow("trailing letter") << QByteArray("12a") << false << 0.0;
}

void TestConvert::parseFloatText()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    double v = 99.0;
    QCOMPARE(ParseFloatText(text.toStdString(), v), ok);
    QCOMPARE(v, value);
}

void TestConvert::parseFloatTextSpecial_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("value");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("inf") << QByteArray("inf") << inf;
    QTest::newRow("signed upper") << QByteArray("-INF") << -inf;
    QTest::newRow("plus mixed") << QByteArray("+Inf") << inf;
    QTest::newRow("padded") << QByteArray(" inf ") << inf;
    // NaN never compares equal, which is why the test checks it with std::isnan.
    QTest::newRow("nan") << QByteArray("NaN") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("signed nan") << QByteArray("-nan") << std::numeric_limits<double>::quiet_NaN();
}

void TestConvert::parseFloatTextSpecial()
{
    QFETCH(QByteArray, text);
    QFETCH(double, value);
    double v = 0;
    QVERIFY(ParseFloatText(text.toStdString(), v));
    if (std::isnan(value))
        QVERIFY(std::isnan(v));
    else
        QCOMPARE(v, value);
}

void TestConvert::floatToText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("integer") << 3.0 << QByteArray("3");
    QTest::newRow("fraction") << 12.3 << QByteArray("12.3");
    QTest::newRow("negative") << -0.5 << QByteArray("-0.5");
    QTest::newRow("zero") << 0.0 << QByteArray("0");
    // Negative zero is written without its sign.
    QTest::newRow("negative zero") << -0.0 << QByteArray("0");
    // Fixed notation is used from 1e-5 up to 1e14; 1e-6 and 1e15 switch to the E form, with no
    // plus sign and no leading zeros in the exponent.
    QTest::newRow("1e-5 fixed") << 0.00001 << QByteArray("0.00001");
    QTest::newRow("1e-6 exponent") << 0.000001 << QByteArray("1E-6");
    QTest::newRow("1e14 fixed") << 1e14 << QByteArray("100000000000000");
    QTest::newRow("1e15 exponent") << 1e15 << QByteArray("1E15");
    QTest::newRow("1.5e20") << 1.5e20 << QByteArray("1.5E20");
    QTest::newRow("negative exponent form") << -2.5e-7 << QByteArray("-2.5E-7");
    // 0.1 + 0.2 is slightly above 0.3, but rounding to 15 significant digits gives exactly "0.3".
    QTest::newRow("15 digits rounded") << 0.1 + 0.2 << QByteArray("0.3");
    QTest::newRow("third") << 1.0 / 3.0 << QByteArray("0.333333333333333");
    QTest::newRow("two thirds rounds up") << 2.0 / 3.0 << QByteArray("0.666666666666667");
    // Rounding to 15 digits turns 999999999999999.9 into 1000000000000000, which then crosses into
    // the exponent form as 1E15.
    QTest::newRow("rounding carries into exponent") << 999999999999999.9 << QByteArray("1E15");
    QTest::newRow("large fixed") << 123456789012345.0 << QByteArray("123456789012345");
    QTest::newRow("big exponent") << 1.7976931348623157e308 << QByteArray("1.79769313486232E308");
    // Even the smallest denormal keeps 15 significant digits in E form.
    QTest::newRow("denormal") << 5e-324 << QByteArray("4.94065645841247E-324");
    QTest::newRow("inf") << std::numeric_limits<double>::infinity() << QByteArray("inf");
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << QByteArray("-inf");
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << QByteArray("nan");
}

void TestConvert::floatToText()
{
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    // Starting from "junk" checks that the output is replaced, not appended to.
    std::string out = "junk";
    QVERIFY(TryFloatToText(value, out));
    QCOMPARE(QByteArray::fromStdString(out), text);
}

// What the general format writes, the input rule must read back (to 15 digits).
void TestConvert::floatToTextRoundTrip_data()
{
    QTest::addColumn<double>("value");
    // Given to 15 significant digits, so the formatted text reads back as the same double.
    QTest::newRow("pi") << 3.14159265358979;
    QTest::newRow("small") << -1.25e-7;
    QTest::newRow("large") << 6.02214076e23;
    QTest::newRow("inf") << std::numeric_limits<double>::infinity();
}

void TestConvert::floatToTextRoundTrip()
{
    QFETCH(double, value);
    double back = 0;
    QVERIFY(ParseFloatText(FloatToText(value), back));
    QCOMPARE(back, value);
    QVERIFY(ParseFloatText(FloatToTextComma(value), back));
    QCOMPARE(back, value);
}

void TestConvert::floatToTextComma_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");
    // The comma variant differs only in the decimal separator.
    QTest::newRow("half") << 0.5 << QByteArray("0,5");
    QTest::newRow("integer") << 3.0 << QByteArray("3");
    QTest::newRow("exponent") << 1.5e20 << QByteArray("1,5E20");
}

void TestConvert::floatToTextComma()
{
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(FloatToTextComma(value)), text);
}

void TestConvert::boolText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("value");
    QTest::newRow("true") << QByteArray("true") << true << true;
    // Only the leading "true" or "false" must match, case-sensitively; any tail is ignored.
    QTest::newRow("true with tail") << QByteArray("trueish") << true << true;
    QTest::newRow("false") << QByteArray("false") << true << false;
    QTest::newRow("false with tail") << QByteArray("false;") << true << false;
    QTest::newRow("capital") << QByteArray("True") << false << false;
    QTest::newRow("short") << QByteArray("tru") << false << false;
    QTest::newRow("empty") << QByteArray("") << false << false;
}

void TestConvert::boolText()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(bool, value);
    // For failing rows, value is false and v starts true, so a failure must still set v to false.
    bool v = !value;
    QCOMPARE(TextToBool(text.toStdString(), v), ok);
    QCOMPARE(v, value);
    bool back = false;
    // BoolToText must produce text that TextToBool reads back to the same value.
    QVERIFY(TextToBool(BoolToText(value), back));
    QCOMPARE(back, value);
}

void TestConvert::intToHexText_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("text");
    // The output is always "$" plus eight uppercase hex digits; the test feeds it back through
    // ParseIntTextStd.
    QTest::newRow("255") << 255 << QByteArray("$000000FF");
    QTest::newRow("-1") << -1 << QByteArray("$FFFFFFFF");
    QTest::newRow("zero") << 0 << QByteArray("$00000000");
    QTest::newRow("system colour") << int(0x8000000Fu) << QByteArray("$8000000F");
}

void TestConvert::intToHexText()
{
    QFETCH(int, value);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(IntToHexText(value)), text);
    int32_t back = 0;
    QVERIFY(ParseIntTextStd(text.toStdString(), back));
    QCOMPARE(back, value);
}

void TestConvert::formatDecimals_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QByteArray>("result");
    QTest::newRow("cut pi") << QByteArray("3.14159") << 2 << false << QByteArray("3.14");
    // Extra decimals are cut, not rounded: 3.999 becomes 3.99.
    QTest::newRow("cut not round") << QByteArray("3.999") << 2 << false << QByteArray("3.99");
    QTest::newRow("pad integer") << QByteArray("7") << 2 << true << QByteArray("7.00");
    QTest::newRow("integer no decimals") << QByteArray("7") << 0 << true << QByteArray("7");
    // Padding keeps the comma that the input used.
    QTest::newRow("pad keeps comma") << QByteArray("2,5") << 3 << true << QByteArray("2,500");
    QTest::newRow("zero decimals") << QByteArray("12.5") << 0 << false << QByteArray("12");
    // The mantissa is cut and the exponent part is kept after it.
    QTest::newRow("exponent kept") << QByteArray("1.25E-7") << 1 << false << QByteArray("1.2E-7");
    // Padding with zeros happens only when fixed is true.
    QTest::newRow("short not padded") << QByteArray("2.5") << 3 << false << QByteArray("2.5");
    QTest::newRow("integer unfixed") << QByteArray("7") << 2 << false << QByteArray("7");
    // A negative count behaves like 0 and drops the separator.
    QTest::newRow("negative decimals") << QByteArray("1.5") << -1 << false << QByteArray("1");
}

void TestConvert::formatDecimals()
{
    QFETCH(QByteArray, text);
    QFETCH(int, n);
    QFETCH(bool, fixed);
    QFETCH(QByteArray, result);
    QCOMPARE(QByteArray::fromStdString(FormatDecimals(text.toStdString(), n, fixed)), result);
}

void TestConvert::decimalExponent_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("exponent");
    QTest::newRow("1000") << 1000.0 << 3;
    QTest::newRow("5") << 5.0 << 1;
    QTest::newRow("1") << 1.0 << 0;
    QTest::newRow("0.5") << 0.5 << -1;
    QTest::newRow("0.01") << 0.01 << -2;
    // Zero and infinity map to the ends of the range, -100 and 100.
    QTest::newRow("0") << 0.0 << -100;
    QTest::newRow("negative") << -250.0 << 3;
    QTest::newRow("inf capped") << std::numeric_limits<double>::infinity() << 100;
}

void TestConvert::decimalExponent()
{
    QFETCH(double, value);
    QFETCH(int, exponent);
    QCOMPARE(DecimalExponent(value), exponent);
}

void TestConvert::search()
{
    // Positions are 1-based, and 0 means not found.
    const std::string t = "ab cd ab  ";
    QCOMPARE(FindText(t, "ab"), 1);
    QCOMPARE(FindText(t, "ab", 2), 7);
    // The end at 7 cuts the "ab" that starts at 7, so no match lies completely within the range.
    QCOMPARE(FindText(t, "ab", 2, 7), 0); // must lie completely within the range
    QCOMPARE(FindText(t, "ab", 2, 8), 7);
    QCOMPARE(FindText(t, "zz"), 0);
    QCOMPARE(FindAny(t, "dc"), 4);
    // Only positions 1 to 3 ("ab ") are searched, and none holds 'd' or 'c'.
    QCOMPARE(FindAny(t, "dc", 1, 3), 0);
    // Answers the first character not in the set: the blank at 3.
    QCOMPARE(FindNone(t, "ab"), 3);
    QCOMPARE(FindNone("aaa", "a"), 0);
    QCOMPARE(LastNonBlank(t, 1, 10), 8);
    QCOMPARE(LastNonBlank(t, 9, 10), 8); // all blank: start - 1
    // A tab counts as blank, like a space.
    QCOMPARE(LastNonBlank("x\t ", 1, 3), 1);
    QCOMPARE(QByteArray::fromStdString(CopyRange(t, 4, 5)), QByteArray("cd"));
    // An end past the text is clipped to its length.
    QCOMPARE(QByteArray::fromStdString(CopyRange(t, 8, 99)), QByteArray("b  "));
    // An end before the start gives an empty string.
    QCOMPARE(QByteArray::fromStdString(CopyRange(t, 5, 4)), QByteArray(""));
    QCOMPARE(QByteArray::fromStdString(CopyFrom(t, 7)), QByteArray("ab  "));
    QVERIFY(MatchAt(t, "cd", 4, 10));
    // The limit 4 leaves room for only one character of "cd".
    QVERIFY(!MatchAt(t, "cd", 4, 4));
    QVERIFY(!MatchAt(t, "cd", 5, 10));
    QVERIFY(MatchAtLower("Hello", "hello", 1, 5));
    QVERIFY(!MatchAt("Hello", "hello", 1, 5));
    // A text shorter than the pattern never matches.
    QVERIFY(!MatchAtLower("Hell", "hello", 1, 5));
}

PLEXATO_TEST_CLASS(TestConvert)
#include "tst_uConvert.moc"
