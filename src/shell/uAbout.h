#pragma once

// The about box: the program's version, release date and platform, the
// libraries it stands on with their versions, and its licence. Shown modally
// from the Extras menu; its texts follow the language.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TFormAbout : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ClientWidth = 722;
    static constexpr int ClientHeight = 545;

    explicit TFormAbout(QWidget* owner = nullptr);

    // Fills every text in the current language; after each language switch.
    void UpdateTexts();

    // The lines of MemoVersion after the title: version with platform,
    // release date, rights.
    static QString VersionLine();
    static QString DateLine();
    static QString RightsLine();
    static QString LibrariesText();

    QLabel* Label1;
    QPlainTextEdit* MemoVersion;
    QPlainTextEdit* MemoLibs;
    QPlainTextEdit* MemoLizenz;
    QPushButton* Button1;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
