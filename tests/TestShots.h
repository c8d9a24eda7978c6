#pragma once

// Pictures of what widget tests looked at.

#include <QDir>
#include <QImage>

namespace PlexatoTest {
// Keeps a picture of what a test looked at, for a person to check, when the
// environment variable PLEXATO_SHOTS names a folder; otherwise nothing.
inline void SaveShot(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("PLEXATO_SHOTS");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        image.save(dir + QLatin1Char('/') + name);
}
} // namespace PlexatoTest
