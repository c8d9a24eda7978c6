#include "plexato_version.h"
#include "shell/uMain.h"
#include "uStartupProbe.h"

#include <QApplication>
#include <QFont>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

void PrintVersion()
{
    std::printf("%s %s\n", PLEXATO_NAME, PLEXATO_VERSION);
}

void PrintHelp(const char* program)
{
    PrintVersion();
    std::printf("Watch and drive small devices over serial lines and UDP.\n\n"
                "Usage: %s [PROJECT.plex] [-lang=de|-lang=en|-lang=zh] [-fullwindow]\n"
                "       [-fullscreen] [-runmode] [-connect]\n"
                "       %s --help | --version\n\n"
                "  --help      print this text and exit\n"
                "  --version   print the program name and version and exit\n",
                program, program);
}

} // namespace

int main(int argc, char* argv[])
{
    // Answered before any window system is touched, so both work on a
    // machine without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintHelp(argv[0]);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            PrintVersion();
            return 0;
        }
    }

    QApplication::setApplicationName(PLEXATO_NAME);
    QApplication::setApplicationVersion(PLEXATO_VERSION);
    QApplication app(argc, argv);
    // The main window's font is the program's: its menus and dialogs take it
    // too, and no widget lays out text in the platform's font first (every
    // font loaded costs start-up time).
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    TMainForm::CommandLine = app.arguments().mid(1);
    TMainForm form;
    if (StartupProbeWanted()) {
        auto* probe = new TStartupProbe(form, true);
        QObject::connect(&form, &TMainForm::startupFinished, probe,
                         [probe] { probe->StartFinished(); });
    }
    form.show();
    // Undocumented on purpose: for scripts that check the running program,
    // grab the window 3 s after the start-up and save it as a PNG.
    if (const QString shot = qEnvironmentVariable("PLEXATO_SCREENSHOT"); !shot.isEmpty())
        QObject::connect(&form, &TMainForm::startupFinished, &form, [&form, shot] {
            QTimer::singleShot(3000, &form, [&form, shot] { form.grab().save(shot, "PNG"); });
        });
    return app.exec();
}
