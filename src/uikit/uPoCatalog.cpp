/*
 * Parses PO text line by line into a builder that gathers one entry, then passes each finished
 * entry to Add. Add keeps the file order and indexes the entry by identifier and by msgid. The
 * current field decides where quoted continuation lines go. A blank line flushes the builder, and
 * so does the end of the text, a comment, or a msgctxt or msgid line after a complete entry. The
 * first entry with an empty msgid and no reference or context becomes the header instead. Lookups
 * go through the two hashes into the entry vector.
 */
#include "uPoCatalog.h"

#include <optional>
#include <string_view>

namespace {

enum class TField
{
    None,
    Context,
    MsgId,
    MsgStr,
    Ignored // msgid_plural and msgstr[n] for n > 0
};

// The quoted string at the start of `rest` (leading blanks allowed), with
// its escapes resolved; nothing when it is not one closed string followed by
// blanks only.
std::optional<std::string> QuotedString(std::string_view rest)
{
    // For "a\tb" followed by blanks the result is a, a tab, b. Anything but blanks after the
    // closing quote gives nothing, and so does a missing closing quote.
    size_t i = rest.find_first_not_of(" \t");
    if (i == std::string_view::npos || rest[i] != '"')
        return std::nullopt;
    std::string out;
    for (++i; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '"') {
            if (rest.find_first_not_of(" \t", i + 1) != std::string_view::npos)
                return std::nullopt;
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character leaves the string unclosed.
        if (++i == rest.size())
            return std::nullopt;
        switch (rest[i]) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        default: // \" \\ and anything unknown stand for themselves
            out += rest[i];
            break;
        }
    }
    return std::nullopt;
}

bool StartsWith(std::string_view line, std::string_view word)
{
    // This is only a prefix test: msgidx also matches msgid, and its string then fails to parse.
    return line.substr(0, word.size()) == word;
}

// What a keyword line opens, and where its string starts.
TField Keyword(std::string_view line, size_t& rest)
{
    struct TKey
    {
        std::string_view Word;
        TField Field;
    };
    // Longer words before their prefixes.
    static constexpr TKey keys[] = {
        {"msgctxt", TField::Context}, {"msgid_plural", TField::Ignored},
        {"msgid", TField::MsgId},     {"msgstr[0]", TField::MsgStr},
        {"msgstr[", TField::Ignored}, {"msgstr", TField::MsgStr},
    };
    // The first match wins, so the order of the keys matters. Otherwise msgid_plural would be read
    // as msgid, and msgstr[1] as msgstr.
    for (const TKey& key : keys) {
        if (StartsWith(line, key.Word)) {
            if (key.Word == "msgstr[") {
                const size_t close = line.find(']');
                // For msgstr[n] the string starts after the closing bracket. Without a bracket,
                // rest is the line's end and no string is found.
                rest = close == std::string_view::npos ? line.size() : close + 1;
            } else {
                rest = key.Word.size();
            }
            return key.Field;
        }
    }
    return TField::None;
}

struct TBuilder
{
    std::string Reference, Context, MsgId, MsgStr;
    // Set only by a keyword line whose string parses. An entry needs both flags to be kept.
    bool HasMsgId = false;
    bool HasMsgStr = false;
};

} // namespace

TPoCatalog TPoCatalog::Parse(QByteArrayView text)
{
    TPoCatalog catalog;
    const std::string_view all(text.data(), size_t(text.size()));
    TBuilder b;
    TField field = TField::None;

    const auto flush = [&] {
        if (b.HasMsgId && b.HasMsgStr) {
            // Only the first such entry becomes the header; later ones are dropped.
            if (b.MsgId.empty() && b.Reference.empty() && b.Context.empty()) {
                if (catalog.FHeader.isEmpty())
                    catalog.FHeader = QString::fromUtf8(b.MsgStr);
            } else {
                TPoEntry e;
                e.Context = QString::fromUtf8(b.Context);
                // "#: main.title" with msgctxt "menu" gives Id main.title; without the reference
                // the Id is menu.
                e.Id = b.Reference.empty() ? e.Context : QString::fromUtf8(b.Reference);
                e.MsgId = QString::fromUtf8(b.MsgId);
                e.MsgStr = QString::fromUtf8(b.MsgStr);
                catalog.Add(std::move(e));
            }
        }
        // Resetting the field to None sends stray continuation lines nowhere.
        b = TBuilder();
        field = TField::None;
    };

    size_t pos = 0;
    // The loop runs while pos <= size, so a text without a final newline still reads its last
    // line. A final newline yields one extra empty line, which is read as blank.
    while (pos <= all.size()) {
        size_t end = all.find('\n', pos);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view line = all.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos) {
            flush(); // a blank line ends an entry
            continue;
        }
        line.remove_prefix(first);

        if (line.front() == '#') {
            // A comment after a complete entry starts the next one.
            if (b.HasMsgStr)
                flush();
            // Only the first reference of an entry is kept, and only its first word: "#: a.b c.d"
            // gives a.b.
            if (StartsWith(line, "#:") && b.Reference.empty()) {
                std::string_view ref = line.substr(2);
                const size_t from = ref.find_first_not_of(" \t");
                if (from != std::string_view::npos) {
                    ref.remove_prefix(from);
                    b.Reference = std::string(ref.substr(0, ref.find_first_of(" \t")));
                }
            }
            continue;
        }
        if (line.front() == '"') {
            const auto s = QuotedString(line);
            // An unparsable continuation line is skipped, but the field stays open for later
            // lines.
            if (!s)
                continue;
            switch (field) {
            case TField::Context:
                b.Context += *s;
                break;
            case TField::MsgId:
                b.MsgId += *s;
                break;
            case TField::MsgStr:
                b.MsgStr += *s;
                break;
            case TField::None:
            case TField::Ignored:
                break;
            }
            continue;
        }
        size_t rest = 0;
        const TField next = Keyword(line, rest);
        if (next == TField::None) {
            field = TField::None; // unknown line: its continuation lines go nowhere
            continue;
        }
        // msgctxt or msgid after a complete entry starts the next one.
        if ((next == TField::Context || next == TField::MsgId) && b.HasMsgStr)
            flush();
        const auto s = QuotedString(line.substr(rest));
        if (!s) {
            // The field is closed so its continuation lines are dropped; HasMsgId or HasMsgStr
            // stays unset.
            field = TField::Ignored;
            continue;
        }
        field = next;
        switch (next) {
        case TField::Context:
            b.Context = *s;
            break;
        case TField::MsgId:
            b.MsgId = *s;
            b.HasMsgId = true;
            break;
        case TField::MsgStr:
            b.MsgStr = *s;
            b.HasMsgStr = true;
            break;
        case TField::None:
        case TField::Ignored:
            break;
        }
    }
    // The last entry is kept even when no blank line follows it.
    flush();
    return catalog;
}

void TPoCatalog::Add(TPoEntry entry)
{
    const qsizetype index = qsizetype(FEntries.size());
    // The first of equal identifiers or msgids wins, as a reader of the
    // file from the top would expect.
    if (!entry.Id.isEmpty() && !FById.contains(entry.Id))
        FById.insert(entry.Id, index);
    if (!FByMsgId.contains(entry.MsgId))
        FByMsgId.insert(entry.MsgId, index);
    FEntries.push_back(std::move(entry));
}

QString TPoCatalog::ById(const QString& id) const
{
    const auto found = FById.constFind(id);
    // The hash values are vector indices and entries are never removed, so the index stays valid.
    return found == FById.constEnd() ? QString() : FEntries[size_t(*found)].MsgStr;
}

QString TPoCatalog::ByMsgId(const QString& msgId) const
{
    const auto found = FByMsgId.constFind(msgId);
    return found == FByMsgId.constEnd() ? QString() : FEntries[size_t(*found)].MsgStr;
}

QString TPoCatalog::Lookup(const QString& id, const QString& msgId) const
{
    QString text = ById(id);
    if (text.isEmpty())
        text = ByMsgId(msgId);
    // An empty msgstr found by id falls through to the msgid lookup. A result that is still empty
    // comes back as a null string.
    return text.isEmpty() ? QString() : text;
}
