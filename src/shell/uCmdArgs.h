#pragma once

// The command line of the desktop program, evaluated once in the second
// start-up (the main window is shown and the event loop was idle once): it
// can choose the language and the view mode, open a project, switch to the
// run view and connect.
//
// Options are recognised anywhere on the line, ignoring letter case, and an
// argument that merely begins with an option counts as it ("-connected" is
// "-connect"). A project file must be the first argument and end in ".plex".

#include <QString>
#include <QStringList>

#include <functional>

// What the rest of the program lends the command line; every member is
// optional.
struct TCmdArgsHooks
{
    std::function<void(const QString& code)> SetLanguage; // "de", "en" or "zh"
    // View modes; while they are missing the request is only recorded.
    std::function<void()> FullScreen;
    std::function<void()> FullWindow;
    // Resets the project and reads the file; false when it cannot be read.
    std::function<bool(const QString& fileName, const QString& projectDir)> LoadProject;
    std::function<void(const QString& text)> ShowMessage;
    // The Edit page, the first sheet tab and the title after a load.
    std::function<void()> FinishLoad;
    std::function<void()> ShowRunPage;
    std::function<void()> Connect;
};

// What the evaluation did, for the program and its tests.
struct TCmdArgsResult
{
    QString Language; // the language chosen, or empty
    bool FullScreen = false;
    bool FullWindow = false;
    QString ProjectFile; // the project file read (or tried), or empty
    bool Loaded = false;
    bool RunMode = false;
    bool Connect = false;
};

class TCmdArgs
{
public:
    // True when any argument begins with `option` (lower case), comparing
    // the argument with its letters A to Z lowered.
    static bool HasOption(const QStringList& args, const QString& option);
    // True for a first argument that names a project file.
    static bool IsProjectFile(const QString& arg);
    // The file name and directory a project argument stands for, relative
    // names taken from `workingDir`.
    static void ProjectNames(const QString& arg, const QString& workingDir, QString& fileName,
                             QString& projectDir);
    // The message for a project file that cannot be read; German in every
    // language.
    static QString OpenErrorMessage(const QString& fileName);

    // `args` without the program name.
    static TCmdArgsResult Evaluate(const QStringList& args, const QString& workingDir,
                                   const TCmdArgsHooks& hooks);
};
