/*
 * Checks that ReadProjectBytes enforces its size limit to the exact byte. Each row writes a
 * temporary file and reads it back with a limit of 16 bytes. On success the output array must hold
 * the file's bytes, and on TooLarge it must be emptied.
 */
#include "TestMain.h"

#include "persistence/uProjectFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Registered so the failure enum can serve as a QTest data column and be compared by QCOMPARE.
Q_DECLARE_METATYPE(TProjectReadFailure)

class TestProjectFile : public QObject
{
    Q_OBJECT

private slots:
    void boundedRead_data();
    void boundedRead();
};

// The bound holds to the byte: a file of exactly the limit is read whole.
void TestProjectFile::boundedRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<TProjectReadFailure>("failure");
    QTest::newRow("empty") << QByteArray() << TProjectReadFailure::None;
    QTest::newRow("at the limit") << QByteArray(16, 'x') << TProjectReadFailure::None;
    QTest::newRow("one byte beyond") << QByteArray(17, 'x') << TProjectReadFailure::TooLarge;
}

void TestProjectFile::boundedRead()
{
    QFETCH(QByteArray, content);
    QFETCH(TProjectReadFailure, failure);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.plex");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), qint64(content.size()));
    file.close();
    // Filled beforehand so the last check shows the call replaces old contents on success and
    // clears them on failure, rather than leaving or appending to them.
    QByteArray bytes = "left over";
    QCOMPARE(ReadProjectBytes(path, bytes, 16), failure);
    QCOMPARE(bytes, failure == TProjectReadFailure::None ? content : QByteArray());
}

PLEXATO_TEST_CLASS(TestProjectFile)
#include "tst_uProjectFile.moc"
