#pragma once

// The run-time language switch. German is built in; "en" and "zh" come from
// catalogues carried in the program (":/lang/Plexato.<code>.po"). A switch
// loads the catalogue and then has every part of the window read its texts
// again, in one fixed order, so nothing keeps a text of the last language.
// User-interface thread only.

#include "uikit/uPoCatalog.h"

#include <QString>

class TMainForm;

class TLanguage
{
public:
    // "de", "en" or "zh"; anything else is German. Closes the property
    // panel first. A missing or unreadable catalogue is not reported: the
    // code's own texts stand in and the update still runs.
    static void SetLanguage(TMainForm& form, const QString& code);
    // Every visible text read again from the current language.
    static void UpdateAllTexts(TMainForm& form);

    // The resource that holds the catalogue of `code`.
    static QString ResourceName(const QString& code);
    // That catalogue parsed; empty when it is missing or unreadable.
    static TPoCatalog LoadCatalogue(const QString& code);

private:
    static void MenueLangUpdate(TMainForm& form);
    static void InstrumentsLanguageChanged();
};
