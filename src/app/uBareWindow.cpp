// The baseline of the start-up benchmark: a bare Qt program that shows one
// QMainWindow, linked with the same libraries as Plexato.

#include "uStartupProbe.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(954, 509);
    window.show();
    if (StartupProbeWanted())
        ProbeAtIdle();
    return app.exec();
}
