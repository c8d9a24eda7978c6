// Named text resources of the user interface.
//
// Every visible text has an identifier "module.name" (lower case), a German
// default and an English form. Code asks for a text each time it sets a
// caption, so a text read after a language switch comes in the new language.
// The language's catalogue, loaded at the switch, is asked first (by the
// identifier, failing that by the German text); a text missing there falls
// back to the German default, or the English form for "en" and "zh".
#pragma once

#include "uPoCatalog.h"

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
    // Switches the language and drops the catalogue of the last one.
    static void SetCurrent(TLangCode code);
    // The catalogue of the current language; empty for none.
    static void SetCatalogue(TPoCatalog catalogue);
    static QString Lookup(const char* id, const char* german, const char* english);
};

inline QString PXText(const char* id, const char* german, const char* english)
{
    return TLangTexts::Lookup(id, german, english);
}
