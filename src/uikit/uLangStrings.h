// Named text resources of the user interface.
//
// Every visible text has an identifier "module.name" (lower case), a German
// default and an English form. Code asks for a text each time it sets a
// caption, so a text read after a language switch comes in the new language.
// Chinese texts come from a catalogue loaded at the switch; a text missing
// there falls back to English.
#pragma once

#include <QHash>
#include <QString>

enum class TLangCode
{
    De,
    En,
    Zh
};

class TLangTexts
{
public:
    static TLangCode Current();
    static void SetCurrent(TLangCode code);
    // Replaces the catalogue used for `code` (identifier -> text).
    static void SetCatalogue(TLangCode code, QHash<QString, QString> texts);
    static QString Lookup(const char* id, const char* german, const char* english);
};

inline QString PXText(const char* id, const char* german, const char* english)
{
    return TLangTexts::Lookup(id, german, english);
}
