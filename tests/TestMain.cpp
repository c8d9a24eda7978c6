/*
 * Runs every registered QtTest class in one executable. PLEXATO_TEST_CLASS entries land in
 * Registry, and main builds, runs and destroys each class in turn.
 */
#include "TestMain.h"

#include <QCoreApplication>
#include <QtTest>
#include <vector>

namespace {

struct TEntry
{
    const char* Name;
    PlexatoTest::Factory Make;
};

std::vector<TEntry>& Registry()
{
    // A function-local static is built on first use, so registrations made by other files' static
    // initializers never find it unbuilt.
    static std::vector<TEntry> entries;
    return entries;
}

} // namespace

bool PlexatoTest::Register(const char* name, Factory factory)
{
    Registry().push_back({name, std::move(factory)});
    return true;
}

// Widget tests provide their own QApplication through PLEXATO_TEST_GUI_APP;
// the core tests need only a QCoreApplication.
#ifdef PLEXATO_TEST_GUI_APP
#include <QApplication>
using TestApp = QApplication;
#else
using TestApp = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    TestApp app(argc, argv);
    int failures = 0;
    for (const TEntry& e : Registry()) {
        std::unique_ptr<QObject> test = e.Make();
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
