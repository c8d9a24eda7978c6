#pragma once

// What the model tests share: a port that keeps what it is given, a view
// that keeps what its model tells it, and shared table rows.

#include "models/uPXModel.h"
#include "models/uProjectModel.h"
#include "persistence/uFileLoader.h"
#include "ports/uPorts.h"
#include "protocol/uTerminal.h"

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

// A port that always opens and keeps what it was given to send; with
// FailSends set, its sends fail as a write error on the line would.
class TRecordingPort : public TPXPort
{
public:
    void Connect() override
    {
        Connected = true;
        TPXPort::Connect();
    }
    void Disconnect() override { Connected = false; }
    void Start() override {}
    bool Send(std::string_view frame) override
    {
        if (FailSends.load())
            return false;
        std::lock_guard guard(Lock);
        Sent << QString::fromLatin1(frame.data(), qsizetype(frame.size()));
        return true;
    }

    std::mutex Lock;
    QStringList Sent;
    std::atomic<bool> FailSends{false};
};

// A project on a registry and a channel table of its own, with one
// recording port: what the tests of sending models stand on. A test class
// derives from it, calls Start in init() and Stop in cleanup().
class TSendStage
{
protected:
    void Start()
    {
        Terminal = std::make_unique<TTerminal>();
        QVERIFY(LinkPortsTo(*Terminal));
        Files = std::make_unique<TFileLoad>();
        Project = std::make_unique<TProjectModel>(*Files);
        Project->SetTerminal(Terminal.get());
        Port = static_cast<TRecordingPort*>(&TPXPort::AddPort(std::make_unique<TRecordingPort>()));
    }
    void Stop()
    {
        Terminal->Disconnect();
        TPXPort::RemoveAllPorts();
        Port = nullptr;
        // The instruments leave the channel table before it goes.
        Project.reset();
        Files.reset();
        Terminal.reset();
    }

    std::unique_ptr<TTerminal> Terminal;
    std::unique_ptr<TFileLoad> Files;
    std::unique_ptr<TProjectModel> Project;
    TRecordingPort* Port = nullptr;
};

// A new instrument of `kind` (class tag or set name) on the project's first
// sheet, its formula bound.
template <class M> M& NewBound(TProjectModel& project, const char* kind, const QString& source)
{
    auto* m = static_cast<M*>(project.NewInstrument(kind));
    m->SetSource(source);
    project.BindAll();
    return *m;
}

// The project as it is written to a file; empty when the writing failed.
inline QByteArray SavedProject(TProjectModel& project)
{
    QBuffer file;
    if (!file.open(QIODevice::WriteOnly) || !project.SaveToDevice(file))
        return {};
    return file.data();
}

// A numeric setting of kind K by its file key: how to set it and how to
// read it.
template <class K> struct TNumericSettingOf
{
    std::function<void(K&, double)> Set;
    std::function<double(const K&)> Get;
};

// The keys of every block of the set `name` in a written project, one list
// per block, in file order.
inline QList<QStringList> KeyBlocks(const QByteArray& file, const QString& name)
{
    QList<QStringList> blocks;
    bool inside = false;
    for (const QString& line : QString::fromUtf8(file).split('\n', Qt::SkipEmptyParts)) {
        // Set headers are single words; entries are "key value".
        if (!line.contains(' ')) {
            inside = line == name;
            if (inside)
                blocks.append(QStringList());
            continue;
        }
        if (inside)
            blocks.last() << line.section(' ', 0, 0);
    }
    return blocks;
}

// Keeps what a model tells its view.
class TAspectLog : public TPXView
{
public:
    void ModelChanged(TPXAspect aspect) override { Aspects.push_back(aspect); }
    void ModelDestroyed() override { Destroyed = true; }

    std::vector<TPXAspect> Aspects;
    bool Destroyed = false;
};

// Rows for a unit text cut to ten characters: "unit" given, "stored" kept.
inline void AddUnitCutRows()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("stored");
    QTest::newRow("short") << "mV"
                           << "mV";
    QTest::newRow("ten characters stay") << "0123456789"
                                         << "0123456789";
    QTest::newRow("eleven are cut to ten") << "0123456789X"
                                           << "0123456789";
    // The tenth character is the first half of a pair: the pair goes whole.
    QTest::newRow("no half character")
        << QString("012345678") + QString::fromUtf8("\xF0\x9F\x98\x80") << "012345678";
}
