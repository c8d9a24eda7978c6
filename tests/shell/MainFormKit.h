#pragma once

// Starting the main window in a test as the program starts it: built with a
// command line, shown, and through its second start-up, which runs at the
// first idle moment.

#include "shell/uMain.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <memory>

// Replaces `form` (the old window goes first); false when the window did not
// show or its start-up did not finish.
inline bool StartMainForm(std::unique_ptr<TMainForm>& form, const QStringList& commandLine = {})
{
    form.reset();
    TMainForm::CommandLine = commandLine;
    form = std::make_unique<TMainForm>();
    QSignalSpy started(form.get(), &TMainForm::startupFinished);
    form->show();
    // The second start-up reads the command line.
    const bool ok =
        QTest::qWaitForWindowExposed(form.get()) && (started.count() == 1 || started.wait(5000));
    TMainForm::CommandLine.clear();
    return ok;
}
