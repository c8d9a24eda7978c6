/*
 * Turns one instrument into a short text and back. Write puts a signature line, the name of the
 * instrument's kind set, and one "key value" line for each entry that Travels accepts. Read checks
 * the signature, finds the kind by that name, makes a fresh model and hands each line with a
 * travelling key to that entry's own line setter. Paste runs Read, then copies the temporary's
 * file-set values into a new model on the current sheet.
 */
#include "uElementStream.h"

#include "models/uProjectModel.h"

#include <string>
#include <string_view>

namespace {

// The first line of the content; a different first line is not ours.
constexpr std::string_view Signature = "PXELEMENT 1";

// The entries that travel: the generic control properties.
bool Travels(const TFLEintrag& entry)
{
    // Only entries numbered 0 travel; of those, the three keys named here do, and so does every
    // font entry, whatever its key.
    if (entry.EntryNumber != 0)
        return false;
    return entry.Key == "position" || entry.Key == "size" || entry.Key == "bckGndColor" ||
           dynamic_cast<const TFLEFont*>(&entry) != nullptr;
}

// A key that is unknown, or that names an entry which does not travel, gives null, so its line is
// skipped.
const TFLEintrag* TravellingEntry(const TFLSet& set, std::string_view key)
{
    for (const auto& entry : set.Entries())
        if (entry->Key == key && Travels(*entry))
            return entry.get();
    return nullptr;
}

// Splits off the next line (without its "\n"); false at the end.
bool NextLine(std::string_view& rest, std::string_view& line)
{
    // A text ending in "\n" stops after its last line; without the final "\n" the last line is
    // still returned, and rest is left empty.
    if (rest.empty())
        return false;
    const size_t end = rest.find('\n');
    line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return true;
}

} // namespace

QByteArray TElementStream::Write(const TProjectModel& project, TPXModel& e)
{
    const TFLSetOf<TPXModel>* set = project.KindSet(e.ClassTag);
    // An instrument flagged IsAttached is not written either; it also yields empty bytes.
    if (!set || e.IsAttached)
        return {};
    std::string text(Signature);
    text += '\n';
    text += set->Name;
    text += '\n';
    for (const auto& entry : set->Entries()) {
        if (!Travels(*entry))
            continue;
        text += entry->Key;
        text += ' ';
        text += entry->GetValueText(&e);
        text += '\n';
    }
    return QByteArray::fromStdString(text);
}

std::unique_ptr<TPXModel> TElementStream::Read(const TProjectModel& project, QByteArrayView bytes)
{
    if (bytes.size() < MinBytes || bytes.size() > MaxBytes)
        return nullptr;
    std::string_view rest(bytes.data(), size_t(bytes.size()));
    std::string_view line;
    if (!NextLine(rest, line) || line != Signature || !NextLine(rest, line))
        return nullptr;
    const TPXKind* kind = FindPXKind(line);
    // The kind must carry exactly the set name that was read and a way to make a model; otherwise
    // the answer is null.
    if (!kind || kind->SetName != line || !kind->MakeModel)
        return nullptr;
    TFLSetOf<TPXModel>* set = project.KindSet(kind->ClassTag);
    if (!set)
        return nullptr;
    std::unique_ptr<TPXModel> e = kind->MakeModel();
    if (!e)
        return nullptr;
    e->FileSet = set;
    while (NextLine(rest, line)) {
        // The key is everything before the first space, or the whole line if there is none, while
        // the entry gets the whole line. A key given twice is set twice, so the later line wins.
        const std::string_view key = line.substr(0, line.find(' '));
        if (const TFLEintrag* entry = TravellingEntry(*set, key))
            const_cast<TFLEintrag*>(entry)->SetFromLine(line, e.get());
    }
    return e;
}

TPXModel* TElementStream::Paste(TProjectModel& project, QByteArrayView bytes)
{
    TSheetModel* target = project.CurrentSheet();
    if (!target)
        return nullptr;
    std::unique_ptr<TPXModel> temporary = Read(project, bytes);
    if (!temporary)
        return nullptr;
    const TPXKind* kind = FindPXKind(temporary->ClassTag);
    // A second, new model of the same kind goes onto the sheet, and ValueCopy carries every
    // file-set value over to it from the temporary, which is destroyed on return.
    TPXModel& copy = target->Adopt(kind->MakeModel());
    project.Files().ValueCopy(*temporary->FileSet, copy, *temporary);
    copy.SetLeft(0);
    copy.SetTop(0);
    return &copy;
}
