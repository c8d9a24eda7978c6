// The main window's side of the project files: the busy panel, the texts and
// hooks it lends the file handling, the save walk and the file dialogs.

#include "uMain.h"
#include "uMainRibbon.h"

#include "models/uProjectModel.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "ports/uPorts.h"
#include "sheets/uRunSheet.h"
#include "sheets/uSheet.h"
#include "uikit/uLangStrings.h"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>

// Needs PanelWork to exist, since the busy panel is its child. The file handling is built on
// TFileLoad::Main(), the same loader whose OnBeforeLoad and OnWriteProject are set below. Its
// hooks and texts are all in place before the first UpdateTitle call.
void TMainForm::CreateFileHandling()
{
    // A child of PanelWork, so ShowBusy can size it to the work area; it stays hidden until
    // ShowBusy(true).
    BusyPanel = new QLabel(QStringLiteral("..."), PanelWork);
    BusyPanel->setAlignment(Qt::AlignCenter);
    BusyPanel->setAutoFillBackground(true);
    QPalette palette = BusyPanel->palette();
    palette.setColor(QPalette::Window, QColor(0xEC, 0xEA, 0xD2)); // $D2EAEC
    BusyPanel->setPalette(palette);
    BusyPanel->hide();

    FFileHandling = std::make_unique<TFileHandling>(TFileLoad::Main());
    InstallFileHandlingHooks();
    InstallProjectWalk();
    FFileHandling->UpdateTitle(false);
}

void TMainForm::SetFileHandlingTexts()
{
    // Each message comes from PXText with its key, its German wording and its English wording.
    // FFileHandling must already exist, which is why this runs from InstallFileHandlingHooks.
    FFileHandling->WindowTitleText = PXText("ufilehandling.swindowtitle", "Plexato", "Plexato");
    FFileHandling->OpenErrorText =
        PXText("ufilehandling.sfilemsgopenerror", "Fehler beim Öffnen der Datei.",
               "Error while opening the file.");
    FFileHandling->NotRegularText = PXText("ulangstrings.sfilemsgnotregular",
                                           "Keine gewöhnliche Datei.", "Not a regular file.");
    FFileHandling->TooLargeText =
        PXText("ulangstrings.sfilemsgtoolarge", "Die Datei ist größer als 64 MB.",
               "The file is larger than 64 MB.");
    FFileHandling->UnreadableText =
        PXText("ulangstrings.sfilemsgunreadable", "Die Datei kann nicht gelesen werden.",
               "The file cannot be read.");
    FFileHandling->SaveErrorText =
        PXText("ufilehandling.sfilemsgsaveerror",
               "Fehler beim Speichern: Datei kann nicht geöffnet werden.",
               "Error while saving: File could not be opened.");
}

void TMainForm::InstallFileHandlingHooks()
{
    // The file handling reaches the window only through these callbacks. The ones that capture
    // this rely on FFileHandling, which the window owns, not outliving it.
    TFileHandlingHooks& h = FFileHandling->Hooks;
    h.Disconnect = [this] {
        FTerminal->Disconnect();
    };
    // Does nothing when there is no run sheet or the run sheet has no ClearSelection hook.
    h.ClearSelection = [] {
        TRunSheet* run = TRunSheet::Instance();
        if (run && run->Hooks.ClearSelection)
            run->Hooks.ClearSelection();
    };
    h.ClosePropertyPanel = [this] {
        ClosePropertyPanel();
    };
    h.HideCurrentSheet = [] {
        if (CurrentSheet())
            CurrentSheet()->hide();
    };
    h.RemoveAllPorts = [] {
        TPXPort::RemoveAllPorts();
    };
    h.ResetSheets = [] {
        if (TRunSheet* run = TRunSheet::Instance())
            run->ResetSheets();
    };
    h.ShowEditPage = [this] {
        ShowPage(PageEdit);
    };
    // Nothing happens without a run sheet or when there are no sheets. The tab bar's SelectTab
    // hook is used when it is set, so the tab follows; otherwise the sheet is switched directly.
    h.SelectFirstSheetTab = [] {
        TRunSheet* run = TRunSheet::Instance();
        if (!run || SheetList().empty())
            return;
        if (run->Hooks.SelectTab)
            run->Hooks.SelectTab(0);
        else
            run->SheetChange(0);
    };
    // The geometry is taken again on every call, because the work area may have been resized since
    // the last one. Raising puts the panel over the sheets, and repaint() paints it at once
    // instead of queuing an update.
    h.ShowBusy = [this](bool on) {
        BusyPanel->setGeometry(PanelWork->rect());
        BusyPanel->setVisible(on);
        if (on) {
            BusyPanel->raise();
            BusyPanel->repaint();
        }
    };
    h.AskOpenFile = [this] {
        return AskOpenFile();
    };
    h.AskSaveFile = [this] {
        return AskSaveFile();
    };
    h.ShowMessage = [this](const QString& text) {
        QMessageBox::warning(this, windowTitle(), text);
    };
    // Only the caption argument is used; the first one is ignored.
    h.SetTitle = [this](const QString&, const QString& caption) {
        setWindowTitle(caption);
    };
    SetFileHandlingTexts();

    // The property panel is closed before every load.
    TFileLoad::Main().OnBeforeLoad = [this] {
        ClosePropertyPanel();
    };
    // These hooks are set only if the run sheet exists at this point; CreateRunWindow comes
    // earlier in the start-up order.
    if (TRunSheet* run = TRunSheet::Instance()) {
        run->Hooks.SaveProject = [this] {
            FFileHandling->Save();
        };
        run->Hooks.OpenProject = [this] {
            FFileHandling->Open();
        };
    }
}

// The order of a project file: general settings, ports, then each sheet
// followed by its instruments. Attached instruments are written by their
// host.
void TMainForm::InstallProjectWalk()
{
    TFileLoad::Main().OnWriteProject = [](TFLWriter& w) {
        MainProject().WriteProject(w);
    };
}

QString TMainForm::AskOpenFile()
{
    TRunSheet* run = TRunSheet::Instance();
    // The dialog is parented on the run sheet when there is one, otherwise on this window. A
    // cancelled dialog gives an empty string.
    return QFileDialog::getOpenFileName(run ? static_cast<QWidget*>(run) : this,
                                        PXText("ufilehandling.sfileopen", "Öffnen", "Open"),
                                        StartDir, QStringLiteral("Plexato Projekt (*.plex)"));
}

QString TMainForm::AskSaveFile()
{
    TRunSheet* run = TRunSheet::Instance();
    // A dialog object is used instead of the static helper so that the default suffix applies:
    // typing test gives test.plex.
    QFileDialog dialog(run ? static_cast<QWidget*>(run) : this,
                       PXText("ufilehandling.sfilesave", "Speichern unter", "Save as"), StartDir,
                       QStringLiteral("Plexato Projekt (*.plex)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("plex"));
    // An existing file is overwritten without a question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Cancelling, or accepting with nothing selected, returns an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}
