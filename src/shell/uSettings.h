#pragma once

// The general settings of a project ("PXGENERAL"): whether the formula
// states show, the console's state, log file, font and colours, and whether
// ports wait for a device that went away. The
// values live where the user changes them (the Run page check box, the
// console and its page controls); this class copies them into the project
// before every save and hands every key a file brings to its owner, with the
// same effect as the user's own action. Keys a file lacks, and New, leave the
// settings as they were.
//
// User-interface thread only.

#include "models/uProjectModel.h"
#include "uikit/uColors.h"

#include <QFont>

#include <functional>

class QAbstractButton;
class TCons;
class TConsoleSheet;

// What the settings reach on the main window.
struct TSettingsLinks
{
    QAbstractButton* CompileStateBox = nullptr;  // "Kompilierstatus"
    QAbstractButton* ReconnectBox = nullptr;     // "Wiederverbinden"
    QAbstractButton* ConsoleActiveBox = nullptr; // "Konsole aktiv"
    QAbstractButton* ConsoleRecordBox = nullptr; // "Dateiaufzeichnung"
    // Fill the font-colour and background-colour swatches of the Console page.
    std::function<void(TColor)> FillFontSwatch;
    std::function<void(TColor)> FillBackSwatch;
};

class TSettings
{
public:
    // Installs itself in the project's hooks and gives the console the start
    // values, so a file without the keys saves what the console shows.
    TSettings(TProjectModel& project, TCons& cons, TConsoleSheet& sheet, TSettingsLinks links);
    ~TSettings();
    TSettings(const TSettings&) = delete;
    TSettings& operator=(const TSettings&) = delete;

    // The project's copy takes the values from their owners.
    void Collect();
    // One key read from a file goes to its owner.
    void Apply(TGeneralKey key);

    // The console's font as a project stores it and back; the colour is the
    // text colour. Sizes are points, kept within what a text window can
    // show.
    static QFont FontOf(const TFontSpec& stored);
    static TFontSpec StoredFontOf(const QFont& font, TColor color);

private:
    TProjectModel& Project;
    TCons& Cons;
    TConsoleSheet& Sheet;
    TSettingsLinks Links;
};
