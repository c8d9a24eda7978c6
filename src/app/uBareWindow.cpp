// The baselines of the start-up benchmark: a bare Qt program that shows one
// QMainWindow, linked with the same libraries as Plexato. With --text the
// window shows one line of text as well, so it pays what every window with
// text pays once: the font system's set-up and the first font's loading.

#include "uStartupProbe.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(954, 509);
    if (app.arguments().contains(QStringLiteral("--text")))
        window.setCentralWidget(new QLabel(QStringLiteral("Plexato"), &window));
    if (StartupProbeWanted())
        new TStartupProbe(window, false);
    window.show();
    return app.exec();
}
