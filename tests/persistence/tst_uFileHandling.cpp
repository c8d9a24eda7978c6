/*
 * Tests the two helpers that turn a file name into the form stored in a project and back.
 * RelativeName cuts the directory only when the file lies directly in the project directory and
 * otherwise keeps the full name. AbsoluteName puts the project directory in front of names that
 * are not already absolute by a leading slash or a drive letter. In the cases shown, both accept
 * slashes and backslashes as separators, and an empty project directory leaves names unchanged.
 * The one-argument forms take the directory from TFileLoad::Main().ProjectDir.
 */
#include "TestMain.h"

#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"

#include <QtTest>

class TestFileNames : public QObject
{
    Q_OBJECT

private slots:
    void relativeName_data();
    void relativeName();
    void absoluteName_data();
    void absoluteName();
    void roundTripAfterMove();
    void openProjectDirectory();
};

void TestFileNames::relativeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("projectDir");
    QTest::addColumn<QString>("stored");
    QTest::newRow("in the project directory") << "/home/anna/bild.png"
                                              << "/home/anna/"
                                              << "bild.png";
    QTest::newRow("elsewhere") << "/home/bert/bild.png"
                               << "/home/anna/"
                               << "/home/bert/bild.png";
    // Only a file directly in the project directory is shortened; a file in a subdirectory keeps
    // its absolute name.
    QTest::newRow("below the project directory") << "/home/anna/pics/bild.png"
                                                 << "/home/anna/"
                                                 << "/home/anna/pics/bild.png";
    // The dot in the directory name is not taken for an extension, so the directory is still
    // recognised and cut off.
    QTest::newRow("dotted directory") << "/home/anna/my.pics/bild.png"
                                      << "/home/anna/my.pics/"
                                      << "bild.png";
    QTest::newRow("no extension") << "/home/anna/bild"
                                  << "/home/anna/"
                                  << "bild";
    // Without a project directory there is nothing to cut, so the full name is stored.
    QTest::newRow("no project yet") << "/home/anna/bild.png"
                                    << ""
                                    << "/home/anna/bild.png";
    QTest::newRow("bare name") << "bild.png"
                               << ""
                               << "bild.png";
    // Backslash separators are handled like slashes, so the directory part is still recognised.
    QTest::newRow("backslashes") << "C:\\daten\\bild.png"
                                 << "C:\\daten\\"
                                 << "bild.png";
    // An empty name stays empty and is not turned into the project directory itself.
    QTest::newRow("empty") << ""
                           << "/home/anna/"
                           << "";
}

void TestFileNames::relativeName()
{
    QFETCH(QString, name);
    QFETCH(QString, projectDir);
    QFETCH(QString, stored);
    QCOMPARE(RelativeName(name, projectDir), stored);
}

void TestFileNames::absoluteName_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("projectDir");
    QTest::addColumn<QString>("opened");
    QTest::newRow("bare name") << "bild.png"
                               << "/home/anna/"
                               << "/home/anna/bild.png";
    QTest::newRow("empty stays empty") << ""
                                       << "/home/anna/"
                                       << "";
    QTest::newRow("absolute stays") << "/home/bert/bild.png"
                                    << "/home/anna/"
                                    << "/home/bert/bild.png";
    // A dot in a directory name does not make an absolute name relative.
    QTest::newRow("absolute, dotted directory") << "/data/my.pics/bild.png"
                                                << "/home/anna/"
                                                << "/data/my.pics/bild.png";
    QTest::newRow("absolute, no extension") << "/data/bild"
                                            << "/home/anna/"
                                            << "/data/bild";
    // A relative name with a subdirectory is appended to the project directory as it stands.
    QTest::newRow("relative path") << "pics/bild.png"
                                   << "/home/anna/"
                                   << "/home/anna/pics/bild.png";
    // A drive letter marks the name as absolute, so the project directory is not put in front.
    QTest::newRow("drive letter") << "D:\\bild.png"
                                  << "/home/anna/"
                                  << "D:\\bild.png";
    // With no project directory, a bare name is returned unchanged.
    QTest::newRow("no project") << "bild.png"
                                << ""
                                << "bild.png";
}

void TestFileNames::absoluteName()
{
    QFETCH(QString, stored);
    QFETCH(QString, projectDir);
    QFETCH(QString, opened);
    QCOMPARE(AbsoluteName(stored, projectDir), opened);
}

void TestFileNames::roundTripAfterMove()
{
    // The stored name carries no directory, so opening it under a new project location finds the
    // file there. The file keeps working after the whole project folder is moved.
    const QString stored = RelativeName("/home/anna/bild.png", "/home/anna/");
    QCOMPARE(AbsoluteName(stored, "/media/stick/anna/"), QString("/media/stick/anna/bild.png"));
}

void TestFileNames::openProjectDirectory()
{
    // The one-argument overloads read this shared directory. It is cleared before the comparisons
    // because a failing QCOMPARE returns at once and would otherwise leave it set for later tests.
    TFileLoad::Main().ProjectDir = "/home/anna/";
    const QString stored = RelativeName("/home/anna/tank.csv");
    const QString opened = AbsoluteName(stored);
    TFileLoad::Main().ProjectDir.clear();
    QCOMPARE(stored, QString("tank.csv"));
    QCOMPARE(opened, QString("/home/anna/tank.csv"));
}

PLEXATO_TEST_CLASS(TestFileNames)
#include "tst_uFileHandling.moc"
