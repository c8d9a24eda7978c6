#pragma once

// The terminal and console windows with the ribbon controls of their pages,
// as the tests of this folder drive them.

#include "ports/uComPort.h"
#include "terminal/uCons.h"
#include "terminal/uStateMark.h"
#include "terminal/uTerm.h"
#include "terminal/uTermBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <memory>
#include <string_view>

// The terminal window with the ribbon controls of its page, and two ports in
// the port list for it to choose from.
struct TTermStage
{
    TTermStage()
    {
        TPXPort::RemoveAllPorts();
        for (const char* name : {"/dev/plexato-a", "/dev/plexato-b"}) {
            auto port = std::make_unique<TComPort>();
            port->PortName = name;
            TPXPort::AddPort(std::move(port));
        }
        Sheet.resize(900, 400);
        Sheet.show();
        ActiveBox.setText(QStringLiteral("Terminal aktiv"));
        ActiveBox.adjustSize();
        Term.AttachControls(&ActiveBox, &PortChoice, &Mark);
        QObject::connect(&ClearButton, &QPushButton::clicked, &Term, &TTerm::Clear);
    }
    ~TTermStage() { TPXPort::RemoveAllPorts(); }

    void Feed(std::string_view bytes)
    {
        for (char c : bytes)
            Term.PushByte(c);
    }
    // The terminal's port, from 1; 0 when none feeds it.
    static int FeedingPort()
    {
        int found = 0, position = 1;
        for (const auto& port : TPXPort::PortList()) {
            if (port->IsTerminalPort)
                found = position;
            ++position;
        }
        return found;
    }
    QString Row(int row, int column) const
    {
        return Sheet.CommandList()->model()->index(row, column).data().toString();
    }
    int Rows() const { return Sheet.CommandList()->model()->rowCount(); }

    TTerminalSheet Sheet;
    TTerm Term{Sheet};
    QCheckBox ActiveBox;
    QComboBox PortChoice;
    QPushButton ClearButton;
    TStateMark Mark;
};

// The console window with the ribbon controls of its page, a project
// directory of its own and a clock that stands still.
struct TConsStage
{
    TConsStage()
    {
        Cons.ProjectDir = [this] {
            return Dir.path() + QLatin1Char('/');
        };
        Cons.Now = [this] {
            return Clock;
        };
        for (QCheckBox* box : {&ActiveBox, &RecordBox}) {
            box->setText(QStringLiteral("aktiv"));
            box->adjustSize();
        }
        Cons.AttachControls(&ActiveBox, &RecordBox, &ConsoleMark, &RecordMark);
        QObject::connect(&ClearButton, &QPushButton::clicked, &Cons, &TCons::ClearDisplay);
    }

    // Drains as often as the connection loop would, so that the text
    // buffer never overflows.
    void Receive(const QStringList& texts)
    {
        int pending = 0;
        for (const QString& text : texts) {
            QVERIFY(Cons.AcceptText(text.toStdString()));
            if (++pending == TCons::TextBufferSize / 2) {
                Cons.Drain();
                pending = 0;
            }
        }
        Cons.Drain();
    }
    QStringList Lines() const
    {
        QStringList lines;
        for (QTextBlock b = Sheet.Memo1->document()->firstBlock(); b.isValid(); b = b.next())
            lines << b.text();
        return lines;
    }
    QByteArray Log() const
    {
        QFile file(Cons.LogPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir Dir;
    QDateTime Clock{QDate(2024, 3, 5), QTime(14, 5, 33)};
    TConsoleSheet Sheet;
    TCons Cons{Sheet};
    QCheckBox ActiveBox;
    QCheckBox RecordBox;
    QPushButton ClearButton;
    TStateMark ConsoleMark;
    TStateMark RecordMark;
};

inline const QByteArray Header = "--- 5-3-24 14:05.33 ---\n";
