/*
 * Provides file-name helpers that accept both '/' and '\\' as separators, and TFileHandling, which
 * runs the project commands through the optional hooks. TFileHandling keeps the registry's
 * ProjectFileName and ProjectDir and the window title in step. Load resets through New, then sets
 * the project name, then reads the file. Open follows with FinishLoad whether the load succeeded
 * or not. Save falls back to SaveAs while no name is set.
 */
#include "uFileHandling.h"

#include "uFileLoader.h"

namespace {

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

qsizetype LastSeparator(const QString& name)
{
    // Scans from the end, so the last separator of either kind wins. For example, "a/b\\c" gives
    // 3.
    for (qsizetype i = name.size() - 1; i >= 0; --i)
        if (IsSeparator(name[i]))
            return i;
    return -1;
}

bool IsAbsolute(const QString& name)
{
    if (name.isEmpty())
        return false;
    if (IsSeparator(name.front()))
        return true;
    // A drive letter, as in names stored by the program on Windows.
    return name.size() >= 3 && name[0].isLetter() && name[1] == QLatin1Char(':') &&
           IsSeparator(name[2]);
}

QString MainProjectDir()
{
    return QString::fromStdString(TFileLoad::Main().ProjectDir);
}

// The longest start of `text` that fits `maxBytes` in UTF-8 without
// splitting a character.
QString CutToBytes(const QString& text, int maxBytes)
{
    // Fast path when the whole text already fits.
    if (text.toUtf8().size() <= maxBytes)
        return text;
    QString cut;
    int bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A character outside the basic plane is two QChars and is measured as one unit, so it is
        // never cut in half. For example, with 31 of 32 bytes used, a 2-byte "ä" would reach 33,
        // and the cut stops before it.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString part = text.mid(i, n);
        const int size = int(part.toUtf8().size());
        if (bytes + size > maxBytes)
            break;
        cut += part;
        bytes += size;
        i += n;
    }
    return cut;
}

} // namespace

// A directory's name may hold a "." ("my.projects/"): the directory part is
// everything up to the last separator, wherever the dots are.
QString ExtractDir(const QString& name)
{
    const qsizetype k = LastSeparator(name);
    // For example, "dir/a.txt" gives "dir/", and "a.txt" gives an empty string.
    return k < 0 ? QString() : name.left(k + 1);
}

QString StripExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot that comes before the last separator belongs to a directory, so "my.projects/file"
    // stays unchanged.
    if (dot < 0 || dot < LastSeparator(name))
        return name;
    return name.left(dot);
}

QString RelativeName(const QString& name, const QString& projectDir)
{
    const QString dir = ExtractDir(name);
    // This is an exact string comparison. "dir/sub/a.png" with projectDir "dir/" stays whole,
    // because its own directory is "dir/sub/".
    if (!dir.isEmpty() && dir == projectDir)
        return name.mid(dir.size());
    return name;
}

QString AbsoluteName(const QString& name, const QString& projectDir)
{
    if (name.isEmpty() || IsAbsolute(name))
        return name;
    // Relies on projectDir ending with a separator, as ExtractDir gives it. For example, "pic.png"
    // with "C:/p/" gives "C:/p/pic.png".
    return projectDir + name;
}

QString RelativeName(const QString& name)
{
    return RelativeName(name, MainProjectDir());
}

QString AbsoluteName(const QString& name)
{
    return AbsoluteName(name, MainProjectDir());
}

// ---------------------------------------------------------------------------

TFileHandling::TFileHandling(TFileLoad& files) : Files(files) {}

void TFileHandling::Run(const std::function<void()>& step)
{
    if (step)
        step();
}

// The general settings are left as they are.
void TFileHandling::New()
{
    // Clearing ProjectFileName makes the next Save ask for a name. ProjectDir keeps its value.
    Run(Hooks.Disconnect);
    Run(Hooks.ClearSelection);
    Run(Hooks.ClosePropertyPanel);
    Run(Hooks.HideCurrentSheet);
    Run(Hooks.RemoveAllPorts);
    Run(Hooks.ResetSheets);
    Files.ProjectFileName.clear();
    Run(Hooks.ShowEditPage);
    UpdateTitle(false);
}

void TFileHandling::Open()
{
    const QString chosen = Hooks.AskOpenFile ? Hooks.AskOpenFile() : QString();
    if (chosen.isEmpty())
        return;
    // FinishLoad runs after a failure too. Since Load has already set the project name, the title
    // then names the chosen file.
    if (!Load(chosen) && Hooks.ShowMessage)
        Hooks.ShowMessage(OpenErrorMessage());
    FinishLoad();
}

QString TFileHandling::OpenFailureReason() const
{
    // None and Missing give an empty reason, so the message is OpenErrorText alone.
    switch (Files.LastReadFailure) {
    case TProjectReadFailure::NotRegular:
        return NotRegularText;
    case TProjectReadFailure::TooLarge:
        return TooLargeText;
    case TProjectReadFailure::Unreadable:
        return UnreadableText;
    case TProjectReadFailure::None:
    case TProjectReadFailure::Missing:
        break;
    }
    return {};
}

QString TFileHandling::OpenErrorMessage() const
{
    const QString reason = OpenFailureReason();
    return reason.isEmpty() ? OpenErrorText : OpenErrorText + QLatin1Char('\n') + reason;
}

bool TFileHandling::Load(const QString& fileName)
{
    New();
    // LoadFromFile reads ProjectFileName, so the name must be set before it runs. New comes first
    // so the load fills an empty project.
    SetProject(fileName);
    if (Hooks.ShowBusy)
        Hooks.ShowBusy(true);
    const bool ok = Files.LoadFromFile();
    if (Hooks.ShowBusy)
        Hooks.ShowBusy(false);
    return ok;
}

void TFileHandling::FinishLoad()
{
    Run(Hooks.ShowEditPage);
    Run(Hooks.SelectFirstSheetTab);
    UpdateTitle(true);
}

void TFileHandling::SaveAs()
{
    const QString chosen = Hooks.AskSaveFile ? Hooks.AskSaveFile() : QString();
    // A cancelled dialog changes nothing but still closes the property panel.
    if (!chosen.isEmpty()) {
        SetProject(chosen);
        const bool ok = Files.SaveToFile();
        // The title is updated even when the save fails, because the project name has already
        // changed to the chosen file.
        UpdateTitle(true);
        if (!ok && Hooks.ShowMessage)
            Hooks.ShowMessage(SaveErrorText);
    }
    Run(Hooks.ClosePropertyPanel);
}

void TFileHandling::Save()
{
    if (Files.ProjectFileName.empty()) {
        SaveAs();
        return;
    }
    if (!Files.SaveToFile() && Hooks.ShowMessage)
        Hooks.ShowMessage(SaveErrorText);
    Run(Hooks.ClosePropertyPanel);
}

void TFileHandling::SetProject(const QString& fileName)
{
    Files.ProjectFileName = fileName.toStdString();
    // ProjectDir keeps its trailing separator, which is the form RelativeName and AbsoluteName
    // expect.
    Files.ProjectDir = ExtractDir(fileName).toStdString();
}

QString TFileHandling::TitleName() const
{
    const QString name = QString::fromStdString(Files.ProjectFileName);
    // Relative to its own directory, the name becomes the bare file name. For example,
    // "/p/Demo.pxp" becomes "Demo.pxp", and the title shows "Demo".
    const QString stored = RelativeName(name, QString::fromStdString(Files.ProjectDir));
    return CutToBytes(StripExtension(stored), MaxTitleBytes);
}

void TFileHandling::UpdateTitle(bool withProject)
{
    QString caption = WindowTitleText;
    // Resetting FAppTitle first means a call without a project leaves the plain AppTitle.
    FAppTitle = AppTitle;
    if (withProject) {
        const QString name = TitleName();
        FAppTitle = name + QStringLiteral(" - ") + AppTitle;
        caption = name + QStringLiteral(" - ") + WindowTitleText;
    }
    if (Hooks.SetTitle)
        Hooks.SetTitle(FAppTitle, caption);
}

void TFileHandling::LanguageChanged()
{
    // With no project name, the title is not set again here.
    if (!Files.ProjectFileName.empty())
        UpdateTitle(true);
}
