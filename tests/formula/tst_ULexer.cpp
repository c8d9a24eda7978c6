/*
 * Checks the tokeniser: which tokens and channel numbers a source text yields, which message and
 * trace lines a bad text leaves, and how a lexer behaves when it is reused. The two Describe
 * helpers turn each result into short text, so a data row can state its expected output as one
 * string. The operator and function tables are read directly, both to pin their contents and to
 * show that tokens point at table rows through Index. Most slots go through the fixture's TStages;
 * the later ones call TLexer directly with lists they own.
 */
#include "FormulaFixture.h"
#include "TestMain.h"

#include "protocol/uConvert.h"

#include <QtTest>

using namespace FormulaTest;

namespace {

// i12, r12.5, s[text], #5, o== (operator by name), f:sin (function by name).
QString Describe(const TTokenList& tokens)
{
    // Each case casts by Kind, so it relies on Kind naming the token's concrete class; an unknown
    // kind prints "?" and the row comparison then fails.
    QStringList parts;
    for (const auto& t : tokens) {
        switch (t->Kind) {
        case tkInteger:
            parts << QString("i%1").arg(static_cast<TIntToken&>(*t).Value);
            break;
        case tkReal:
            // Reals go through FloatToText, so 12.5 prints as r12.5 and the value read from "3."
            // prints as r3, which the "separator last" row expects.
            parts << "r" + QString::fromStdString(FloatToText(static_cast<TRealToken&>(*t).Value));
            break;
        case tkString:
            parts << "s[" + QString::fromStdString(static_cast<TStringToken&>(*t).Text) + "]";
            break;
        case tkChannel:
            parts << QString("#%1").arg(static_cast<TChannelToken&>(*t).Channel);
            break;
        case tkOperator: {
            const auto& op = static_cast<TOperatorToken&>(*t);
            // The name comes from the table row that Index selects, not from the source text,
            // which is why "SIN(" and "Sin(" both describe as f:sin.
            parts << "o" + QString::fromLatin1(OperatorTable[op.Index].Name);
            break;
        }
        case tkFunction: {
            const auto& fn = static_cast<TFunctionToken&>(*t);
            parts << "f:" + QString::fromLatin1(FunctionTable[fn.Index].Name);
            break;
        }
        default:
            parts << "?";
        }
    }
    return parts.join(' ');
}

// An empty list joins to an empty string, which is what rows without channels expect.
QString Describe(const TChannelNumbers& channels)
{
    QStringList parts;
    for (int32_t c : channels)
        parts << QString::number(c);
    return parts.join(',');
}

} // namespace

class TestLexer : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every slot of the class, so the table slots below read OperatorTable and
    // FunctionTable only after InitTables.
    void initTestCase() { InitTables(); }
    void operatorTable();
    void functionTable();
    void tokens_data();
    void tokens();
    void errors_data();
    void errors();
    void errorReportSplitsSource();
    void appendsAndFrees();
    void resultsDescribeLastRun_data();
    void resultsDescribeLastRun();
    void separateListsStaySeparate();
    void operationsComeFromTheTables();
};

void TestLexer::operatorTable()
{
    QStringList rows;
    int slot = 1;
    // Starts at slot 1 and stops at the first slot whose Id is 0 or past TableSlots; each filled
    // slot must carry its own position as Id.
    for (; slot <= TableSlots && OperatorTable[slot].Id != 0; ++slot) {
        const TOperatorSlot& s = OperatorTable[slot];
        QCOMPARE(s.Id, slot);
        // One row per operator in the form name:priority, with "b" added for binary ones, for
        // example "+:8b" or "=:4".
        rows << QString("%1:%2%3")
                    .arg(QString::fromLatin1(s.Name))
                    .arg(s.Priority)
                    .arg(s.Binary ? "b" : "");
        // Exactly the binary operators run a routine.
        QCOMPARE(s.Operation != nullptr, s.Binary);
    }
    // Sixteen operators in table order: brackets and separators at 3, "=" at 4, comparisons at 6,
    // "+" and "-" at 8, "*" and "/" at 9, "^" at 10.
    QCOMPARE(rows.join(' '), QString("==:6b =:4 (:3 ):3 ,:3 ;:3 /=:6b <=:6b <:6b >=:6b >:6b "
                                     "+:8b -:8b *:9b /:9b ^:10b"));
    // Sixteen filled slots make the loop stop at slot 17.
    QCOMPARE(slot, 17);
}

void TestLexer::functionTable()
{
    QStringList rows;
    int slot = 1;
    for (; slot <= TableSlots && FunctionTable[slot].Id != 0; ++slot) {
        const TFunctionSlot& s = FunctionTable[slot];
        QCOMPARE(s.Id, slot);
        QVERIFY(s.Operation != nullptr);
        // Fixed arity prints MinArgs alone; variable arity prints MinArgs..MaxArgs. For min and
        // max MaxArgs is 0, yet the formula tests compile max with 1001 arguments.
        QString arity = s.VariableArity ? QString("%1..%2").arg(s.MinArgs).arg(s.MaxArgs)
                                        : QString::number(s.MinArgs);
        rows << QString::fromLatin1(s.Name) + ":" + arity;
    }
    QCOMPARE(rows.join(' '),
             QString("min:1..0 max:1..0 pi:0 sheet:1 if:2..3 sin:1 cos:1 tan:1 arcsin:1 "
                     "arccos:1 arctan:1 deg:1 rad:1 sqrt:1 nroot:2 eule:0 log:1 ln:1 abs:1"));
    // Nineteen functions, so the loop stops at slot 20.
    QCOMPARE(slot, 20);
}

void TestLexer::tokens_data()
{
    // Each row gives the source, the expected Describe text of the tokens, and the expected
    // channel numbers joined by commas.
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("tokens");
    QTest::addColumn<QString>("channels");

    // Trailing blanks, tabs and line ends are dropped; a newline in the middle is an error
    // instead.
    QTest::newRow("channel, trailing blanks and controls") << "#1  \t\r\n"
                                                           << "#1"
                                                           << "1";
    QTest::newRow("highest channel") << "#999"
                                     << "#999"
                                     << "999";
    QTest::newRow("leading zeros") << "#007"
                                   << "#7"
                                   << "7";
    // The channel list keeps repeats and source order rather than a set.
    QTest::newRow("repeated channel") << "#5+#5"
                                      << "#5 o+ #5"
                                      << "5,5";
    QTest::newRow("channels in order") << "#3*#1-#2"
                                       << "#3 o* #1 o- #2"
                                       << "3,1,2";
    QTest::newRow("integer") << "12"
                             << "i12"
                             << "";
    QTest::newRow("largest integer") << "2147483647"
                                     << "i2147483647"
                                     << "";
    QTest::newRow("real with point") << "12.5"
                                     << "r12.5"
                                     << "";
    // A comma between digits is a decimal separator, so 12,5 reads like 12.5.
    QTest::newRow("real with comma") << "12,5"
                                     << "r12.5"
                                     << "";
    QTest::newRow("separator last") << "3."
                                    << "r3"
                                    << "";
    // The lexer takes the longer match, so "==" becomes one operator and not two "=".
    QTest::newRow("== is one operator") << "#1==2"
                                        << "#1 o== i2"
                                        << "1";
    QTest::newRow("= alone") << "#1=2"
                             << "#1 o= i2"
                             << "1";
    QTest::newRow("/= is not / then =") << "#1/=2"
                                        << "#1 o/= i2"
                                        << "1";
    QTest::newRow("<= and <") << "1<=2<3"
                              << "i1 o<= i2 o< i3"
                              << "";
    QTest::newRow(">= and >") << "1>=2>3"
                              << "i1 o>= i2 o> i3"
                              << "";
    QTest::newRow("all arithmetic") << "1+2-3*4/5^6"
                                    << "i1 o+ i2 o- i3 o* i4 o/ i5 o^ i6"
                                    << "";
    QTest::newRow("lower case") << "sin(#1)"
                                << "f:sin o( #1 o)"
                                << "1";
    QTest::newRow("upper case") << "SIN(#1)"
                                << "f:sin o( #1 o)"
                                << "1";
    QTest::newRow("mixed case") << "Sin(#1)"
                                << "f:sin o( #1 o)"
                                << "1";
    // A function name alone still tokenises; the parser later demands the "(" it lacks, while
    // "sinus" is rejected here already.
    QTest::newRow("name prefix is enough") << "arcsin"
                                           << "f:arcsin"
                                           << "";
    // After a channel the comma is an operator token, but between two digits it joins them into a
    // real, as the next row shows.
    QTest::newRow("comma between channels") << "min(#1,#2)"
                                            << "f:min o( #1 o, #2 o)"
                                            << "1,2";
    // "1,2" is read as the real 1.2, so min gets a single argument and no separator.
    QTest::newRow("comma inside number") << "min(1,2)"
                                         << "f:min o( r1.2 o)"
                                         << "";
    QTest::newRow("semicolon") << "max(1;2)"
                               << "f:max o( i1 o; i2 o)"
                               << "";
    QTest::newRow("blanks and tabs between") << " 1 \t+\t#2 "
                                             << "i1 o+ #2"
                                             << "2";
    QTest::newRow("no blank needed") << "if(#3>2;#4;0)"
                                     << "f:if o( #3 o> i2 o; #4 o; i0 o)"
                                     << "3,4";
    // A slash right before a quote puts that quote into the text: 'it/'s' reads as it's.
    QTest::newRow("escaped quote") << "'it/'s'"
                                   << "s[it's]"
                                   << "";
    // Either quote character closes a string, whichever one opened it.
    QTest::newRow("either quote closes") << "\"ab'"
                                         << "s[ab]"
                                         << "";
    QTest::newRow("two strings") << "'a' \"b\""
                                 << "s[a] s[b]"
                                 << "";
    QTest::newRow("empty string") << "''"
                                  << "s[]"
                                  << "";
    // A slash not followed by a quote stays in the text unchanged.
    QTest::newRow("slash without quote stays") << "'a/b'"
                                               << "s[a/b]"
                                               << "";
}

void TestLexer::tokens()
{
    QFETCH(QString, formula);
    QFETCH(QString, tokens);
    QFETCH(QString, channels);
    TStages f;
    // Tokenise must report success; on failure Error is printed as the reason.
    QVERIFY2(f.Tokenise(formula.toStdString()), f.Error.c_str());
    QVERIFY(!f.Empty);
    QVERIFY(f.Error.empty());
    QCOMPARE(Describe(f.Tokens), tokens);
    QCOMPARE(Describe(f.Channels), channels);
}

void TestLexer::errors_data()
{
    // The last column counts trace lines that match "Fehler".
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("fehler"); // number of "Fehler" trace calls

    const QString unclassifiable = "Lexer: Unclassifiable statement, ";
    const QString incomplete = "Lexer: Unclassifiable statement, Incomplete Source identifier, ";
    const QString highest = "Lexer: Highest allowed Channel number #999";
    const QString unended = "Lexer: Character string started but not ended, ";

    QTest::newRow("nothing") << "" << true << "" << 0;
    QTest::newRow("blanks only") << "  \t " << true << "" << 0;
    QTest::newRow("control characters only") << "\r\n\x01" << true << "" << 0;
    // 999 is the highest channel accepted, so 1000 fails with the same message as the 20-digit
    // number below.
    QTest::newRow("channel 1000") << "#1000" << false << highest << 1;
    QTest::newRow("huge channel") << "#99999999999999999999" << false << highest << 1;
    QTest::newRow("hash alone") << "#" << false << incomplete << 1;
    QTest::newRow("hash letter") << "#a" << false << incomplete << 1;
    // The digits must follow the hash directly; a blank between them counts as an incomplete
    // identifier.
    QTest::newRow("blank after hash") << "# 1" << false << incomplete << 1;
    QTest::newRow("letter") << "x" << false << unclassifiable << 1;
    // A number must start with a digit; a leading separator is unclassifiable.
    QTest::newRow("leading separator") << ".5" << false << unclassifiable << 1;
    QTest::newRow("name followed by text") << "sinus" << false << unclassifiable << 1;
    QTest::newRow("newline inside") << "1\n+2" << false << unclassifiable << 1;
    // Unended strings set the message but write no "Fehler" trace line.
    QTest::newRow("unended string") << "'abc" << false << unended << 0;
    // The final quote is escaped by the slash, so the string never ends.
    QTest::newRow("escaped end") << "'abc/'" << false << unended << 0;
    // A number that does not convert ends the formula with no trace message.
    QTest::newRow("two separators") << "1.2.3" << false << "Lexer: Invalid number" << 0;
    QTest::newRow("point and comma") << "1,2.3" << false << "Lexer: Invalid number" << 0;
    // One past 2147483647, which the "largest integer" row still accepts.
    QTest::newRow("integer too big") << "2147483648" << false << "Lexer: Number out of range" << 0;
}

void TestLexer::errors()
{
    QFETCH(QString, formula);
    QFETCH(bool, empty);
    QFETCH(QString, message);
    QFETCH(int, fehler);
    // The recorder exists before the run, so Count sees every trace line the run writes.
    const TTraceRecorder trace;
    TStages f;
    QVERIFY(!f.Tokenise(formula.toStdString()));
    // Only blank or control-only input sets Empty; every other failure leaves it false.
    QCOMPARE(f.Empty, empty);
    QCOMPARE(QString::fromStdString(f.Error), message);
    QCOMPARE(trace.Count("Fehler"), fehler);
    // No failing run reaches the "## End Tokenise" trace line.
    QCOMPARE(trace.Count("## End Tokenise"), 0);
    // When the fault was traced, exactly one line carries the message as the test expects it.
    if (!empty && fehler > 0)
        QCOMPARE(trace.Count(message.toStdString()), 1);
}

void TestLexer::errorReportSplitsSource()
{
    const TTraceRecorder trace;
    TStages f;
    // "$" is unclassifiable, so the run stops after reading "#1", "+" and the blank.
    QVERIFY(!f.Tokenise("#1 + $3"));
    const auto& lines = TTraceRecorder::Lines();
    const auto it = std::find_if(lines.begin(), lines.end(), [](const auto& l) {
        // The message sits in field 0, the source before the fault in field 1, the unread rest in
        // field 2 and an empty field 3.
        return l[0] == "Lexer: Unclassifiable statement, ";
    });
    QVERIFY(it != lines.end());
    // The blank after "+" stays in the part before the fault.
    QCOMPARE((*it)[1], std::string("#1 + "));
    QCOMPARE((*it)[2], std::string("$3"));
    QCOMPARE((*it)[3], std::string());
    // The tokens read before the fault stay until they are freed.
    QCOMPARE(Describe(f.Tokens), QString("#1 o+"));
}

void TestLexer::appendsAndFrees()
{
    TStages f;
    QVERIFY(f.Tokenise("#1+2"));
    // The caller empties the lists; a second run appends.
    QVERIFY(f.Tokenise("#3"));
    QCOMPARE(Describe(f.Tokens), QString("#1 o+ i2 #3"));
    QCOMPARE(Describe(f.Channels), QString("1,3"));
    // A fresh TLexer frees the list, so freeing needs no link to the lexer that filled it.
    TLexer().FreeTokens(f.Tokens);
    QVERIFY(f.Tokens.empty());
}

void TestLexer::resultsDescribeLastRun_data()
{
    // Each row mixes the outcomes of two runs, so that success, failure and empty input each
    // follow each other.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    QTest::newRow("failure, then success") << "#1000"
                                           << "#1+2";
    QTest::newRow("success, then failure") << "#1+2"
                                           << "'abc";
    QTest::newRow("empty, then success") << "  "
                                         << "#1";
    QTest::newRow("failure, then empty") << "x"
                                         << "\t";
    QTest::newRow("empty, then failure") << ""
                                         << "1.2.3";
    QTest::newRow("two failures") << "#a"
                                  << "2147483648";
}

void TestLexer::resultsDescribeLastRun()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    // A lexer that has tokenised `first` answers for `second` exactly as a
    // fresh one does.
    TLexer fresh;
    TTokenList freshTokens;
    TChannelNumbers freshChannels;
    fresh.Tokenise(second.toStdString(), freshTokens, freshChannels);

    // Fills the same lexer twice with separate lists; only its answers after the second call are
    // compared.
    TLexer reused;
    TTokenList tokens;
    TChannelNumbers channels;
    reused.Tokenise(first.toStdString(), tokens, channels);
    TTokenList secondTokens;
    TChannelNumbers secondChannels;
    reused.Tokenise(second.toStdString(), secondTokens, secondChannels);
    QCOMPARE(reused.Ok(), fresh.Ok());
    QCOMPARE(reused.Empty(), fresh.Empty());
    QCOMPARE(reused.ErrorMessage(), fresh.ErrorMessage());
    QCOMPARE(Describe(secondTokens), Describe(freshTokens));
    QCOMPARE(Describe(secondChannels), Describe(freshChannels));
}

void TestLexer::separateListsStaySeparate()
{
    // One lexer filling two formulas' lists in turn never mixes them up.
    TLexer lexer;
    TStages a;
    TStages b;
    // The lists are handed over on each call, so the lexer must write only into the pair it was
    // given.
    lexer.Tokenise("#1+#2", a.Tokens, a.Channels);
    QVERIFY(lexer.Ok());
    lexer.Tokenise("sin(#3)", b.Tokens, b.Channels);
    QVERIFY(lexer.Ok());
    QCOMPARE(Describe(a.Tokens), QString("#1 o+ #2"));
    QCOMPARE(Describe(a.Channels), QString("1,2"));
    QCOMPARE(Describe(b.Tokens), QString("f:sin o( #3 o)"));
    QCOMPARE(Describe(b.Channels), QString("3"));
}

void TestLexer::operationsComeFromTheTables()
{
    TStages f;
    // The tokens are #1, ^, max, (, 2 and ), so index 1 is the operator and index 2 the function.
    QVERIFY(f.Tokenise("#1^max(2)"));
    const auto& op = static_cast<TOperatorToken&>(*f.Tokens[1]);
    // "^" is the sixteenth row of the operator table, so its Index is 16.
    QCOMPARE(op.Index, 16);
    QVERIFY(op.Operation == TInterpreter::OpPower);
    const auto& fn = static_cast<TFunctionToken&>(*f.Tokens[2]);
    // max is the second row of the function table; ArgCount is still 0 after tokenising alone.
    QCOMPARE(fn.Index, 2);
    QVERIFY(fn.Operation == TInterpreter::FnMax);
    QCOMPARE(fn.ArgCount, 0);
}

PLEXATO_TEST_CLASS(TestLexer)
#include "tst_ULexer.moc"
