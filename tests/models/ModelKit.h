#pragma once

// What the model tests share: a port that keeps what it is given and a view
// that keeps what its model tells it.

#include "models/uPXModel.h"
#include "ports/uPorts.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <string_view>
#include <vector>

// A port that always opens and keeps what it was given to send.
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
    void Send(std::string_view frame) override
    {
        std::lock_guard guard(Lock);
        Sent << QString::fromLatin1(frame.data(), qsizetype(frame.size()));
    }

    std::mutex Lock;
    QStringList Sent;
};

// Keeps what a model tells its view.
class TAspectLog : public TPXView
{
public:
    void ModelChanged(TPXAspect aspect) override { Aspects.push_back(aspect); }
    void ModelDestroyed() override { Destroyed = true; }

    std::vector<TPXAspect> Aspects;
    bool Destroyed = false;
};
