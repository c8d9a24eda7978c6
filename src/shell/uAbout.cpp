#include "uAbout.h"

#include "plexato_version.h"
#include "uikit/uLangStrings.h"

#include <QDate>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <qcustomplot.h>

namespace {

QPlainTextEdit* MakeMemo(QWidget* owner)
{
    // A frameless, read-only box owned by the dialog.
    auto* memo = new QPlainTextEdit(owner);
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    // The box's own colour, so the texts read as part of it.
    memo->viewport()->setAutoFillBackground(false);
    memo->setBackgroundVisible(false);
    QPalette palette = memo->palette();
    // Base is set to the same colour as the dialog's Window, in case any part of the box still
    // fills.
    palette.setColor(QPalette::Base, QColor(0xF0, 0xF0, 0xF0));
    memo->setPalette(palette);
    return memo;
}

// The release date of this version, set in CMake beside the version, so two
// builds of one source are the same file.
QDate ReleaseDate()
{
    return QDate::fromString(QStringLiteral(PLEXATO_RELEASE_DATE), Qt::ISODate);
}

} // namespace

TFormAbout::TFormAbout(QWidget* owner) : QDialog(owner)
{
    // Modal, with its window filled in the colour the text boxes also use.
    setModal(true);
    resize(ClientWidth, ClientHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    setPalette(palette);
    setAutoFillBackground(true);

    Label1 = new QLabel(this);
    QFont title = font();
    title.setPixelSize(30);
    title.setBold(true);
    Label1->setFont(title);
    Label1->move(16, 8);

    MemoVersion = MakeMemo(this);
    // Three lines that always fit; a scroll bar would only suggest more.
    MemoVersion->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoLibs = MakeMemo(this);
    MemoLizenz = MakeMemo(this);
    QFont small = font();
    small.setPointSize(7);
    // Only the library list uses the small font.
    MemoLibs->setFont(small);

    Button1 = new QPushButton(this);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    UpdateTexts();
}

QString TFormAbout::VersionLine()
{
    // The build's version and platform constants, followed by the CPU architecture Qt was built
    // for, in parentheses.
    return PXText("uabout.saboutversion", "Version: ", "Version: ") +
           QStringLiteral(PLEXATO_VERSION " (") + QStringLiteral(PLEXATO_PLATFORM) +
           QLatin1Char(' ') + QSysInfo::buildCpuArchitecture() + QLatin1Char(')');
}

QString TFormAbout::DateLine()
{
    // The date is formatted dd.MM.yyyy in both languages.
    return PXText("uabout.saboutdate", "Datum: ", "Date: ") +
           ReleaseDate().toString(QStringLiteral("dd.MM.yyyy"));
}

QString TFormAbout::RightsLine()
{
    // %1 is the release year rather than the current year, so the line stays the same for a given
    // build.
    return PXText("uabout.saboutrights", "Copyright © %1 die Plexato-Entwickler",
                  "Copyright © %1 the Plexato developers")
        .arg(ReleaseDate().year());
}

QString TFormAbout::LibrariesText()
{
    // The Qt the program runs on may be newer than the one it was built
    // with; both count when something looks wrong.
    return PXText("uabout.saboutlibs", "Plexato baut auf diesen Bibliotheken auf:",
                  "Plexato is built on these libraries:") +
           QStringLiteral("\n\nQt %1 (%2 %3), LGPL-3.0 - https://www.qt.io\n")
               .arg(QString::fromLatin1(qVersion()),
                    PXText("uabout.saboutbuiltwith", "erstellt mit", "built with"),
                    QStringLiteral(QT_VERSION_STR)) +
           QStringLiteral("QCustomPlot " QCUSTOMPLOT_VERSION_STR
                          ", GPL-3.0 - https://www.qcustomplot.com\n");
}

void TFormAbout::UpdateTexts()
{
    setWindowTitle(PXText("tformabout.caption", "Über Plexato", "About Plexato"));
    Label1->setText(
        PXText("tformabout.label1.caption", "Plexato - Vorversion", "Plexato - preversion"));
    // Resized to fit the new text, whose length differs between languages.
    Label1->adjustSize();
    Button1->setText(PXText("tformabout.button1.caption", "Schließen", "Close"));
    // Each box is cleared and refilled, so a second call leaves no old lines; the version box gets
    // one appended line each.
    MemoVersion->clear();
    MemoVersion->appendPlainText(VersionLine());
    MemoVersion->appendPlainText(DateLine());
    MemoVersion->appendPlainText(RightsLine());
    MemoLibs->clear();
    MemoLibs->setPlainText(LibrariesText());
    MemoLizenz->clear();
    MemoLizenz->setPlainText(PXText(
        "uabout.saboutlizenz",
        "Plexato ist freie Software: Sie können es unter den Bedingungen der GNU General "
        "Public License, wie von der Free Software Foundation veröffentlicht, weitergeben "
        "und/oder verändern, entweder gemäß Version 3 der Lizenz oder (nach Ihrer Wahl) jeder "
        "späteren Version (GPL-3.0-or-later).\n\n"
        "Plexato wird in der Hoffnung verbreitet, dass es nützlich sein wird, aber OHNE JEDE "
        "GEWÄHRLEISTUNG, sogar ohne die implizite Gewährleistung der MARKTFÄHIGKEIT oder der "
        "EIGNUNG FÜR EINEN BESTIMMTEN ZWECK. Einzelheiten stehen in der GNU General Public "
        "License, die dem Programm in der Datei LICENSE beiliegt.",
        "Plexato is free software: you can redistribute it and/or modify it under the terms "
        "of the GNU General Public License as published by the Free Software Foundation, "
        "either version 3 of the License, or (at your option) any later version "
        "(GPL-3.0-or-later).\n\n"
        "Plexato is distributed in the hope that it will be useful, but WITHOUT ANY "
        "WARRANTY; without even the implied warranty of MERCHANTABILITY or FITNESS FOR A "
        "PARTICULAR PURPOSE. See the GNU General Public License, which comes with the "
        "program in the file LICENSE, for more details."));
}

void TFormAbout::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Anchored: the texts follow the right edge, the button the bottom
    // right corner.
    const int w = width() - 29;
    // Width minus 29 leaves a 16-pixel margin on the left and 13 on the right.
    MemoVersion->setGeometry(16, 48, w, 64);
    MemoLibs->setGeometry(16, 120, w, 130);
    // The licence box takes the height between y 258 and 58 pixels above the bottom. The 34-pixel
    // button ends 12 pixels above the bottom, leaving a 12-pixel gap between them.
    MemoLizenz->setGeometry(16, 258, w, height() - 258 - 58);
    Button1->setGeometry(width() - 16 - 108, height() - 12 - 34, 108, 34);
}
