// A GNU gettext PO text read into identifier -> text.
//
// Only what the program's own catalogues use: "#:" references, msgctxt,
// msgid and msgstr (msgstr[0] of a plural entry), strings continued over
// several quoted lines, the escapes \n \t \r \" \\, CR LF or LF line ends,
// UTF-8. An entry's identifier is its first reference, failing that its
// context. Input is never trusted: a line that does not parse is skipped and
// the rest of the text is still read. QtCore only, so the fuzz target can
// build it without widgets.
#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <vector>

struct TPoEntry
{
    QString Id; // "#:" reference or msgctxt; empty when the entry has neither
    QString Context;
    QString MsgId;
    QString MsgStr;
};

class TPoCatalog
{
public:
    static TPoCatalog Parse(QByteArrayView text);

    // The entries in file order, the header entry (empty msgid) excluded.
    const std::vector<TPoEntry>& Entries() const { return FEntries; }
    const QString& Header() const { return FHeader; }
    bool IsEmpty() const { return FEntries.empty(); }

    // The translated text of the entry with this identifier, failing that of
    // the first entry whose msgid is `msgId`; null when neither exists or
    // the entry's msgstr is empty (an untranslated text keeps its own).
    QString Lookup(const QString& id, const QString& msgId) const;
    // The two halves of Lookup: the msgstr, or an empty text.
    QString ById(const QString& id) const;
    QString ByMsgId(const QString& msgId) const;

private:
    void Add(TPoEntry entry);

    std::vector<TPoEntry> FEntries;
    QHash<QString, qsizetype> FById;
    QHash<QString, qsizetype> FByMsgId;
    QString FHeader;
};
