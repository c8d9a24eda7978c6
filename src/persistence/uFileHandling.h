#pragma once

// The project commands of the main window (New, Open, Save, Save as), the
// window title that names the open project, and the file names a project
// stores (pictures, recorder and console files), which are kept relative to
// the project's directory when they lie in it so that a project folder can
// move together with its files. The project's file name and directory are
// TFileLoad::Main().ProjectFileName and ProjectDir.
//
// Everything that needs a window (the file dialogs, the message box, the
// pages, the sheets) is lent by the main window through TFileHandlingHooks,
// so this part stays free of widgets and runs under test without them.
//
// User-interface thread.

#include <QString>

#include <functional>

class TFileLoad;

// The directory part of a file name with its trailing separator, or empty
// for a bare name.
QString ExtractDir(const QString& name);
// The text up to its last "." exclusive; unchanged without a "." after the
// last separator.
QString StripExtension(const QString& name);

// The name to store for `name`: the bare file name when the file lies
// directly in `projectDir`, otherwise `name` unchanged.
QString RelativeName(const QString& name, const QString& projectDir);
// The file to open for a stored name: a relative name is taken from
// `projectDir`; an absolute name and the empty name stay as they are.
QString AbsoluteName(const QString& name, const QString& projectDir);

// The same for the open project (TFileLoad::Main().ProjectDir).
QString RelativeName(const QString& name);
QString AbsoluteName(const QString& name);

// Every member is optional; a missing one is a step that has nothing to do.
struct TFileHandlingHooks
{
    // The steps of a project reset, in this order.
    std::function<void()> Disconnect;
    std::function<void()> ClearSelection;
    std::function<void()> ClosePropertyPanel;
    std::function<void()> HideCurrentSheet;
    std::function<void()> RemoveAllPorts;
    // Deletes every sheet but the first, empties it, resets the tabs and
    // its background, shows it and sets the first-sheet-fresh flag.
    std::function<void()> ResetSheets;
    std::function<void()> ShowEditPage;
    std::function<void()> SelectFirstSheetTab;
    std::function<void(bool)> ShowBusy;
    // The file dialogs: the chosen file, or empty when cancelled.
    std::function<QString()> AskOpenFile;
    std::function<QString()> AskSaveFile;
    std::function<void(const QString&)> ShowMessage;
    // The application title and the main window's caption.
    std::function<void(const QString& appTitle, const QString& caption)> SetTitle;
};

class TFileHandling
{
public:
    // The longest project name the title shows, in UTF-8 bytes.
    static constexpr int MaxTitleBytes = 32;
    static inline const QString AppTitle = QStringLiteral("Plexato");

    // Works on the given registry; the program uses TFileLoad::Main().
    explicit TFileHandling(TFileLoad& files);

    TFileHandlingHooks Hooks;
    // Texts of the current language; the main window sets them at start-up
    // and after a language switch.
    QString WindowTitleText = QStringLiteral("Plexato");
    QString OpenErrorText = QString::fromUtf8("Fehler beim Öffnen der Datei.");
    QString SaveErrorText =
        QString::fromUtf8("Fehler beim Speichern: Datei kann nicht geöffnet werden.");
    // Why a file could not be read, by TProjectReadFailure; empty for the
    // plain failure to open, which OpenErrorText says by itself.
    QString NotRegularText = QString::fromUtf8("Keine gewöhnliche Datei.");
    QString TooLargeText = QString::fromUtf8("Die Datei ist größer als 64 MB.");
    QString UnreadableText = QString::fromUtf8("Die Datei kann nicht gelesen werden.");

    // The reason of the last failed load in the current language, or empty.
    QString OpenFailureReason() const;
    // OpenErrorText with that reason on a line of its own.
    QString OpenErrorMessage() const;

    // The four commands.
    void New();
    void Open();
    void SaveAs();
    void Save();

    // Resets, then loads `fileName` (taken as it is) behind the busy panel.
    // False when it cannot be read; the caller shows its message then.
    bool Load(const QString& fileName);
    // The steps after a load, whether it succeeded or not: the Edit page,
    // the first sheet tab, the title with the project name.
    void FinishLoad();

    void UpdateTitle(bool withProject);
    // The project name as the title shows it.
    QString TitleName() const;
    QString CurrentAppTitle() const { return FAppTitle; }

    void LanguageChanged();

private:
    void SetProject(const QString& fileName);
    static void Run(const std::function<void()>& step);

    TFileLoad& Files;
    QString FAppTitle = AppTitle;
};
