/*
 * Checks the parser through the fixture's TStages, which tokenises a formula and then parses it
 * into Program, a postfix list of pointers into its own tokens. Rows give the expected postfix
 * text, where a function prints as name[argument count], or the expected error message. Other
 * slots pin how a leading minus rewrites the token list, that Program holds only binary operators
 * and operands from the formula's own list, the nesting limit, and that one parser reused on two
 * lists answers only for the second.
 */
#include "FormulaFixture.h"
#include "TestMain.h"

#include <QtTest>
#include <algorithm>

using namespace FormulaTest;

class TestParser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitTables(); }
    void postfix_data();
    void postfix();
    void errors_data();
    void errors();
    void leadingMinusRewritesTokens();
    void outputOnlyReferencesOwnTokens();
    void nestingLimit();
    void resultsDescribeLastRun_data();
    void resultsDescribeLastRun();
};

void TestParser::postfix_data()
{
    // The postfix column shows operands in order and each operator after its operands, so
    // evaluation order reads left to right.
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("postfix");

    // The worked examples.
    QTest::newRow("1+2*3") << "1+2*3"
                           << "1 2 3 * +";
    QTest::newRow("1*2+3") << "1*2+3"
                           << "1 2 * 3 +";
    QTest::newRow("#1<#2+3") << "#1<#2+3"
                             << "#1 #2 3 + <";
    // "^" groups from the left here: (2^3)^2, giving 2 3 ^ 2 ^ and not 2 3 2 ^ ^.
    QTest::newRow("2^3^2") << "2^3^2"
                           << "2 3 ^ 2 ^";
    // The leading minus becomes -1 and a multiply, so the bracket's sum is multiplied by -1 before
    // the final *3.
    QTest::newRow("-(#1+2)*3") << "-(#1+2)*3"
                               << "-1 #1 2 + * 3 *";
    // Three arguments separated by ";" end up as min[3] after the three operands.
    QTest::newRow("min(#1;#2;3)") << "min(#1;#2;3)"
                                  << "#1 #2 3 min[3]";
    QTest::newRow("if(#1>0;#2;-#2)") << "if(#1>0;#2;-#2)"
                                     << "#1 0 > #2 -1 #2 * if[3]";

    // Priorities and grouping.
    QTest::newRow("left grouping") << "10-2-3"
                                   << "10 2 - 3 -";
    QTest::newRow("equal priority division") << "8/4*2"
                                             << "8 4 / 2 *";
    QTest::newRow("power over product") << "2*3^2"
                                        << "2 3 2 ^ *";
    QTest::newRow("comparison lowest") << "1+2==3*1"
                                       << "1 2 + 3 1 * ==";
    QTest::newRow("comparisons group left") << "1<2<3"
                                            << "1 2 < 3 <";
    QTest::newRow("all six comparisons") << "1==2/=3<=4<5>=6>7"
                                         << "1 2 == 3 /= 4 <= 5 < 6 >= 7 >";
    QTest::newRow("climb and fall") << "1+2*3^4-5"
                                    << "1 2 3 4 ^ * + 5 -";
    QTest::newRow("brackets") << "(1+2)*(3-4)"
                              << "1 2 + 3 4 - *";
    // The comma in 1,5 is a decimal separator, so the operand prints as 1.5.
    QTest::newRow("reals") << "1,5*2.25"
                           << "1.5 2.25 *";

    // The leading minus negates one operand and binds tightest.
    QTest::newRow("-2^2") << "-2^2"
                          << "-1 2 * 2 ^";
    QTest::newRow("-#1+2") << "-#1+2"
                           << "-1 #1 * 2 +";
    QTest::newRow("minus in brackets") << "2*(-3)"
                                       << "2 -1 3 * *";
    // The minus applies to the call's result: -1, the argument, sin[1], then the multiply.
    QTest::newRow("minus before function") << "-sin(#1)"
                                           << "-1 #1 sin[1] *";
    // A minus may open each argument; the literal -1 turns into -1 1 *.
    QTest::newRow("minus in argument") << "max(-1;-#2)"
                                       << "-1 1 * -1 #2 * max[2]";

    // Functions.
    QTest::newRow("no arguments") << "pi()"
                                  << "pi[0]";
    QTest::newRow("eule") << "eule()*2"
                          << "eule[0] 2 *";
    QTest::newRow("single max") << "max(#1)"
                                << "#1 max[1]";
    QTest::newRow("if with two") << "if(#1;7)"
                                 << "#1 7 if[2]";
    QTest::newRow("nroot") << "nroot(3;8)"
                           << "3 8 nroot[2]";
    QTest::newRow("nested calls") << "abs(min(#1;sqrt(#2)))"
                                  << "#1 #2 sqrt[1] min[2] abs[1]";
    QTest::newRow("argument expressions") << "max(1+2;3*4)"
                                          << "1 2 + 3 4 * max[2]";
    QTest::newRow("sheet") << "sheet(#9)"
                           << "#9 sheet[1]";

    // The outermost expression ends the parse.
    QTest::newRow("1;2") << "1;2"
                         << "1";
    QTest::newRow("1)+5") << "1)+5"
                          << "1";
}

void TestParser::postfix()
{
    QFETCH(QString, formula);
    QFETCH(QString, postfix);
    TStages f;
    QVERIFY2(f.Compile(formula.toStdString()), f.Error.c_str());
    QVERIFY(f.Error.empty());
    QCOMPARE(f.Postfix(), postfix);
}

void TestParser::errors_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("message");

    // Some messages carry the "Parser: " prefix and some do not; the Expected '(' message ends
    // with a blank.
    const QString incomplete = "Parser: Statement incomplete";
    const QString operatorExpected = "Unclassifiable statement, expected operator";
    const QString wrongOperator = "Unclassifiable statement, missing or wrong operator";
    const QString operandExpected = "Unclassifiable statement, expected operand";
    const QString closing = "Closing bracket expected";
    const QString open = "Parser: Expected '(' ";
    const QString arguments = "Parser: Wrong number of arguments!";

    QTest::newRow("#1+") << "#1+" << incomplete;
    QTest::newRow("open bracket alone") << "(" << incomplete;
    QTest::newRow("minus alone") << "-" << incomplete;
    QTest::newRow("open argument list") << "min(1" << incomplete;
    QTest::newRow("open call") << "pi(" << incomplete;
    QTest::newRow("after separator") << "max(1;" << incomplete;
    QTest::newRow("(#1+2") << "(#1+2" << closing;
    QTest::newRow("((#1)") << "((#1)" << closing;
    // Two operands in a row need an operator between them.
    QTest::newRow("#1 2") << "#1 2" << operatorExpected;
    QTest::newRow("channel after bracket") << "(1)#2" << operatorExpected;
    // "=" and "," are not binary in the table, so between operands they count as wrong operators.
    QTest::newRow("#1=2") << "#1=2" << wrongOperator;
    QTest::newRow("#1,2") << "#1,2" << wrongOperator;
    QTest::newRow("bracket after operand") << "#1(2)" << wrongOperator;
    // Only ";" separates arguments; here the comma follows a channel, so it lexes as an operator
    // and not as part of a number.
    QTest::newRow("comma in call") << "min(#1,#2)" << wrongOperator;
    // A minus is taken only at the start of an expression, a bracket or an argument, not right
    // after a binary operator.
    QTest::newRow("2 * -3") << "2 * -3" << operandExpected;
    QTest::newRow("string literal") << "'abc'" << operandExpected;
    QTest::newRow("string operand") << "1+\"x\"" << operandExpected;
    QTest::newRow("operator first") << "*2" << operandExpected;
    QTest::newRow("double minus") << "--1" << operandExpected;
    QTest::newRow("closing first") << ")" << operandExpected;
    QTest::newRow("empty brackets") << "()" << operandExpected;
    QTest::newRow("empty argument") << "max(1;)" << operandExpected;
    QTest::newRow("sin #1") << "sin #1" << open;
    QTest::newRow("pi alone") << "pi" << open;
    QTest::newRow("name then operator") << "pi+1" << open;
    // min needs at least one argument, if two or three, sheet exactly one, matching the arities in
    // the function table.
    QTest::newRow("min()") << "min()" << arguments;
    QTest::newRow("if(#1)") << "if(#1)" << arguments;
    QTest::newRow("if with four") << "if(#1;2;3;4)" << arguments;
    QTest::newRow("pi with one") << "pi(1)" << arguments;
    QTest::newRow("sin with two") << "sin(1;2)" << arguments;
    QTest::newRow("nroot with one") << "nroot(8)" << arguments;
    QTest::newRow("sheet with none") << "sheet()" << arguments;
}

void TestParser::errors()
{
    QFETCH(QString, formula);
    QFETCH(QString, message);
    const TTraceRecorder trace;
    TStages f;
    QVERIFY(!f.Compile(formula.toStdString()));
    // Every row tokenises cleanly, so each failure here comes from the parser.
    QVERIFY(f.LexOk);
    QCOMPARE(QString::fromStdString(f.Error), message);
    // Every error goes to the trace as message, "", "-", "" (source "-", position 1).
    const auto& lines = TTraceRecorder::Lines();
    QVERIFY(std::any_of(lines.begin(), lines.end(), [&](const auto& l) {
        return l[0] == message.toStdString() && l[1].empty() && l[2] == "-";
    }));
}

void TestParser::leadingMinusRewritesTokens()
{
    TStages f;
    // The two lexed tokens become three: an integer -1, a multiply operator holding the
    // interpreter's OpMultiply, then the channel.
    QVERIFY(f.Compile("-#1"));
    QCOMPARE(int(f.Tokens.size()), 3);
    QCOMPARE(f.Tokens[0]->Kind, int32_t(tkInteger));
    QCOMPARE(static_cast<TIntToken&>(*f.Tokens[0]).Value, -1);
    auto& op = static_cast<TOperatorToken&>(*f.Tokens[1]);
    QCOMPARE(op.Index, OpMultiply);
    QVERIFY(op.Operation == TInterpreter::OpMultiply);
    QCOMPARE(f.Tokens[2]->Kind, int32_t(tkChannel));
}

void TestParser::outputOnlyReferencesOwnTokens()
{
    TStages f;
    // Postfix is -1 #1 * 0 > #2 -1 3 * 4 min[3] -1 #3 * if[3], which is 15 entries; brackets and
    // separators leave no entry.
    QVERIFY(f.Compile("if(-#1>0;min(#2;-3;4);-(#3))"));
    QCOMPARE(f.Program.size(), size_t(15));
    // Program holds raw pointers, and each one must point into the formula's own Tokens.
    for (const TToken* t : f.Program) {
        QVERIFY(std::any_of(f.Tokens.begin(), f.Tokens.end(),
                            [t](const auto& own) { return own.get() == t; }));
        QVERIFY(t->Kind != tkString);
        if (t->Kind == tkOperator)
            QVERIFY(OperatorTable[static_cast<const TOperatorToken*>(t)->Index].Binary);
    }
}

void TestParser::nestingLimit()
{
    // Builds depth copies of inner, then "1", then depth closing brackets: depth 2 with "(" gives
    // "((1))".
    const auto nested = [](int depth, const std::string& inner) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += inner;
        text += "1";
        text.append(size_t(depth), ')');
        return text;
    };
    TStages deepest;
    // Exactly MaxNesting levels compile, both as brackets and as nested calls.
    QVERIFY2(deepest.Compile(nested(TParser::MaxNesting, "(")), deepest.Error.c_str());
    TStages calls;
    QVERIFY2(calls.Compile(nested(TParser::MaxNesting, "abs(")), calls.Error.c_str());
    TStages tooDeep;
    // One level more fails with the nesting message.
    QVERIFY(!tooDeep.Compile(nested(TParser::MaxNesting + 1, "(")));
    QCOMPARE(tooDeep.Error, std::string("Parser: Statement nested too deeply"));
    // Far beyond the limit the parser still answers instead of running out of stack.
    TStages huge;
    // 20000 levels of "-(" fail with the same message.
    QVERIFY(!huge.Compile(nested(20000, "-(")));
    QCOMPARE(huge.Error, std::string("Parser: Statement nested too deeply"));
}

void TestParser::resultsDescribeLastRun_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message"); // of the second
    QTest::addColumn<QString>("postfix"); // of the second

    QTest::newRow("failure, then success") << "(#1+2"
                                           << "-#1*2"
                                           << ""
                                           << "-1 #1 * 2 *";
    QTest::newRow("success, then failure") << "1+2"
                                           << "min()"
                                           << "Parser: Wrong number of arguments!"
                                           << "";
    QTest::newRow("two failures") << "#1 2"
                                  << "sin #1"
                                  << "Parser: Expected '(' "
                                  << "";
    // The depth count starts afresh: a run that failed deep inside brackets
    // leaves nothing behind that would cut the next one short.
    QTest::newRow("deep failure, then deep success")
        << QString(TParser::MaxNesting, '(') + "1"
        << QString(TParser::MaxNesting, '(') + "1" + QString(TParser::MaxNesting, ')') << ""
        << "1";
}

void TestParser::resultsDescribeLastRun()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    QFETCH(QString, postfix);
    // Each formula is tokenised in its own stages; only the parser object is shared.
    TStages a;
    TStages b;
    QVERIFY(a.Tokenise(first.toStdString()));
    QVERIFY(b.Tokenise(second.toStdString()));
    TParser parser;
    // The first parse's outcome is never checked; the answers afterwards must depend on the second
    // list alone.
    parser.Parse(a.Tokens, a.Program);
    parser.Parse(b.Tokens, b.Program);
    QCOMPARE(parser.Ok(), message.isEmpty());
    QCOMPARE(QString::fromStdString(parser.ErrorMessage()), message);
    if (parser.Ok())
        QCOMPARE(TStages::PostfixText(b.Program), postfix);
}

PLEXATO_TEST_CLASS(TestParser)
#include "tst_UParser.moc"
