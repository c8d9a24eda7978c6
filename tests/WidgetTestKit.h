#pragma once

// Small helpers the widget tests share.

#include <QDir>
#include <QImage>
#include <QMenu>
#include <QtTest>

namespace PlexatoTest {
// Whether the text holds a CJK ideograph: Chinese shows on screen.
inline bool HasChinese(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

// Keeps a picture of what a test looked at, for a person to check, when the
// environment variable PLEXATO_SHOTS names a folder; otherwise nothing.
inline void SaveShot(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("PLEXATO_SHOTS");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        image.save(dir + QLatin1Char('/') + name);
}

// Clicks the menu item with that caption, as the user would.
inline void ClickMenuItem(QMenu* menu, const QString& caption)
{
    QTRY_VERIFY(menu->isVisible());
    for (QAction* a : menu->actions())
        if (a->text() == caption) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            return;
        }
    QFAIL(qPrintable("no menu item " + caption));
}
} // namespace PlexatoTest
