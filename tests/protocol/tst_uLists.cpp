/*
 * Checks the two list types of the protocol layer. TIntList is created holding a given number of
 * zero entries and then grows by Add; TPtrList keeps pointers in insertion order, repeats
 * included. Each test builds a list, changes it and compares Count, indexing and IndexOf with
 * contents worked out by hand.
 */
#include "TestMain.h"

#include "protocol/uLists.h"

#include <QtTest>

class TestLists : public QObject
{
    Q_OBJECT

private slots:
    void intListStartsWithZeros();
    void intListAddAndClear();
    void ptrListKeepsRepeatsAndOrder();
    void ptrListRemoveDropsEveryOccurrence();
};

void TestLists::intListStartsWithZeros()
{
    TIntList list(4);
    QCOMPARE(list.Count(), 4);
    for (int i = 0; i < list.Count(); ++i)
        QCOMPARE(list[i], 0);
    // A negative size gives an empty list.
    QCOMPARE(TIntList(-3).Count(), 0);
}

void TestLists::intListAddAndClear()
{
    TIntList list(2);
    list.Add(7);
    list.Add(-1);
    list.Add(7); // no test for repeats
    QCOMPARE(list.Count(), 5);
    QCOMPARE(list[2], 7);
    QCOMPARE(list[3], -1);
    // IndexOf answers the first match, so the 7 at index 2 wins over the one at index 4; it
    // answers -1 for a value that is absent.
    QCOMPARE(list.IndexOf(7), 2);
    QCOMPARE(list.IndexOf(42), -1);
    list[0] = 9;
    QCOMPARE(list[0], 9);
    list.Clear();
    QCOMPARE(list.Count(), 0);
    list.Add(3);
    QCOMPARE(list.Count(), 1);
    QCOMPARE(list[0], 3);
}

void TestLists::ptrListKeepsRepeatsAndOrder()
{
    int a = 0, b = 0;
    TPtrList<int> list;
    QCOMPARE(list.Count(), 0);
    list.Add(&a);
    list.Add(&b);
    list.Add(&a);
    QCOMPARE(list.Count(), 3);
    QCOMPARE(list[0], &a);
    QCOMPARE(list[1], &b);
    QCOMPARE(list[2], &a);
    QCOMPARE(list.IndexOf(&b), 1);
    list.Clear();
    QCOMPARE(list.Count(), 0);
    // Contains answers false after Clear, even for a pointer that was listed three times.
    QVERIFY(!list.Contains(&a));
}

void TestLists::ptrListRemoveDropsEveryOccurrence()
{
    int a = 0, b = 0, c = 0;
    TPtrList<int> list;
    for (int* p : {&a, &b, &a, &c, &a})
        list.Add(p);
    // Remove answers how many entries it took out. Every copy of &a goes, and the rest close up in
    // their old order, leaving b, c.
    QCOMPARE(list.Remove(&a), 3);
    QCOMPARE(list.Count(), 2);
    QCOMPARE(list[0], &b);
    QCOMPARE(list[1], &c);
    QCOMPARE(list.Remove(&a), 0);
    QCOMPARE(list.Count(), 2);
    // Growing again after a removal keeps the order, past the first few items.
    for (int* p : {&a, &c, &b})
        list.Add(p);
    QCOMPARE(list.Count(), 5);
    // The list held b, c, and appending a, c, b gives these five entries in this order.
    const int* expected[] = {&b, &c, &a, &c, &b};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(list[i], expected[i]);
    // Both copies of &b go, from the front and from the end, and the middle three keep their
    // order.
    QCOMPARE(list.Remove(&b), 2);
    QCOMPARE(list[0], &c);
    QCOMPARE(list[1], &a);
    QCOMPARE(list[2], &c);
    QCOMPARE(list.Count(), 3);
}

PLEXATO_TEST_CLASS(TestLists)
#include "tst_uLists.moc"
