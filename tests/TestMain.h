#pragma once

// Lets several QtTest classes share one executable: each class registers
// itself with PLEXATO_TEST_CLASS(Class) in its own file, and the shared main
// runs them all in registration order. Arguments after the executable name are
// passed to every class (for example -v2 or -silent).

#include <QObject>
#include <functional>
#include <memory>

namespace PlexatoTest {
using Factory = std::function<std::unique_ptr<QObject>()>;
bool Register(const char* name, Factory factory);
} // namespace PlexatoTest

#define PLEXATO_TEST_CLASS(Class)                                                                  \
    static const bool registered_##Class =                                                         \
        PlexatoTest::Register(#Class, [] { return std::unique_ptr<QObject>(new Class); });
