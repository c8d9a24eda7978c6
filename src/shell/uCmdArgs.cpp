/*
 * Reads the arguments in a fixed order: language, then view mode, then a project load from the
 * first argument, then the run page and the connection. Each outcome is recorded in a
 * TCmdArgsResult and acted on through the hooks, and a missing hook is skipped. Options are
 * matched as lower-case prefixes against arguments with only their ASCII letters lowered.
 */
#include "uCmdArgs.h"

#include <QDir>

namespace {

// Only A to Z are lowered and other letters stay as they are, so option text passed in must
// already be lower case to match.
QString LowerAsciiLetters(const QString& text)
{
    QString lowered = text;
    for (QChar& c : lowered)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return lowered;
}

void Run(const std::function<void()>& step)
{
    if (step)
        step();
}

} // namespace

bool TCmdArgs::HasOption(const QStringList& args, const QString& option)
{
    for (const QString& arg : args)
        if (!arg.isEmpty() && LowerAsciiLetters(arg).startsWith(option))
            return true;
    return false;
}

bool TCmdArgs::IsProjectFile(const QString& arg)
{
    // The suffix test is case-sensitive: "tank.PLEX" is not taken as a project file.
    return arg.size() >= 5 && arg.endsWith(QStringLiteral(".plex"));
}

void TCmdArgs::ProjectNames(const QString& arg, const QString& workingDir, QString& fileName,
                            QString& projectDir)
{
    // Made absolute, so the project and the files it names stay found
    // whatever the working directory is later.
    fileName = QDir::cleanPath(QDir(workingDir).absoluteFilePath(arg));
    // The directory keeps its trailing slash: "p/tank.plex" in "/home/w" gives
    // "/home/w/p/tank.plex" and "/home/w/p/".
    projectDir = fileName.left(fileName.lastIndexOf(QLatin1Char('/')) + 1);
}

QString TCmdArgs::OpenErrorMessage(const QString& fileName)
{
    return QString::fromUtf8("Fehler beim Öffnen der Datei ") + QLatin1Char('"') + fileName +
           QLatin1Char('"');
}

TCmdArgsResult TCmdArgs::Evaluate(const QStringList& args, const QString& workingDir,
                                  const TCmdArgsHooks& hooks)
{
    TCmdArgsResult result;
    // With no arguments no hook runs and every field keeps its default.
    if (args.isEmpty())
        return result;

    // With several languages the last of this order wins.
    for (const char* code : {"de", "en", "zh"})
        if (HasOption(args, QStringLiteral("-lang=") + QLatin1String(code)))
            result.Language = QLatin1String(code);
    if (!result.Language.isEmpty() && hooks.SetLanguage)
        hooks.SetLanguage(result.Language);

    // Full window does nothing once full screen was entered.
    result.FullScreen = HasOption(args, QStringLiteral("-fullscreen"));
    result.FullWindow = !result.FullScreen && HasOption(args, QStringLiteral("-fullwindow"));
    if (result.FullScreen)
        Run(hooks.FullScreen);
    if (result.FullWindow)
        Run(hooks.FullWindow);

    // A leading option ends the evaluation: "-runmode tank.plex" neither
    // loads nor switches.
    const QString& first = args.front();
    if (first.startsWith(QLatin1Char('-')))
        return result;

    if (IsProjectFile(first)) {
        QString fileName;
        QString projectDir;
        ProjectNames(first, workingDir, fileName, projectDir);
        result.ProjectFile = fileName;
        // A missing LoadProject hook counts as a failed load, so the error message is still shown.
        result.Loaded = hooks.LoadProject && hooks.LoadProject(fileName, projectDir);
        if (!result.Loaded && hooks.ShowMessage)
            hooks.ShowMessage(OpenErrorMessage(fileName));
        // This runs after a failed load as well as after a successful one.
        Run(hooks.FinishLoad);
    }

    result.RunMode = HasOption(args, QStringLiteral("-runmode"));
    result.Connect = HasOption(args, QStringLiteral("-connect"));
    // Either option alone shows the run page, and it is shown before the connection starts.
    if (result.RunMode || result.Connect)
        Run(hooks.ShowRunPage);
    if (result.Connect)
        Run(hooks.Connect);
    return result;
}
