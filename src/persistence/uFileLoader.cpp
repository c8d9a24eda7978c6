#include "uFileLoader.h"

#include "protocol/uConvert.h"

#include <QBuffer>
#include <QSaveFile>
#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace {

// Codes 0x00..0x20 are trimmed from the end of every written line.
bool IsTrailingJunk(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

std::string_view TrimRight(std::string_view text)
{
    size_t n = text.size();
    while (n > 0 && IsTrailingJunk(text[n - 1]))
        --n;
    return text.substr(0, n);
}

// A line break inside a stored text would end the entry line early, and the
// remainder could be read as a header of its own; a blank takes its place.
std::string OneLine(std::string_view text)
{
    std::string s(text);
    std::replace_if(
        s.begin(), s.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return s;
}

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The run of decimal digits from pos, as a value; empty or out of range fails.
bool DigitRun(std::string_view text, size_t pos, int32_t& value, size_t& end)
{
    end = pos;
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    if (end == pos)
        return false;
    return ParseIntText(text.substr(pos, end - pos), value);
}

bool ParseColor(std::string_view text, TColor& value)
{
    int32_t v = 0;
    if (!ParseIntTextStd(text, v))
        return false;
    value = static_cast<TColor>(v);
    return true;
}

// The part of text from `from` up to the next blank or the end.
std::string_view UpToBlank(std::string_view text, size_t from)
{
    const size_t end = text.find(' ', from);
    return text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
}

bool StartsWithKey(std::string_view line, std::string_view key)
{
    return line.size() > key.size() && line[key.size()] == ' ' &&
           std::memcmp(line.data(), key.data(), key.size()) == 0;
}

constexpr std::string_view MissingSetMessage = "PXFileLoadSet not assigned in Unit uInit!";

} // namespace

// --- entries ------------------------------------------------------------------

TFLEintrag::TFLEintrag(std::string_view key) : Key(key.substr(0, MaxFLNameLength)) {}

TFLEintrag::~TFLEintrag() = default;

TFLEintrag& TFLEintrag::Numbered(int32_t number, bool active)
{
    EntryNumber = number;
    Active = active;
    return *this;
}

std::string_view TFLEintrag::ValueText(std::string_view line) const
{
    return line.size() > Key.size() ? line.substr(Key.size() + 1) : std::string_view();
}

std::string TFLEInteger::Format(const int32_t& value) const
{
    return std::to_string(value);
}

bool TFLEInteger::Parse(std::string_view text, int32_t& value) const
{
    return ParseIntText(text, value);
}

std::string TFLEReal::Format(const double& value) const
{
    return FloatToTextComma(value);
}

bool TFLEReal::Parse(std::string_view text, double& value) const
{
    return ParseFloatText(text, value);
}

std::string TFLEBool::Format(const bool& value) const
{
    return BoolToText(value);
}

bool TFLEBool::Parse(std::string_view text, bool& value) const
{
    return TextToBool(text, value);
}

std::string TFLEColor::Format(const TColor& value) const
{
    return IntToHexText(static_cast<int32_t>(value));
}

bool TFLEColor::Parse(std::string_view text, TColor& value) const
{
    return ParseColor(text, value);
}

// A double quote inside the text is written as it is: the reader takes
// everything between the first and the last quote of the value.
std::string TFLEString::Format(const std::string& value) const
{
    return '"' + OneLine(TrimRight(value)) + '"';
}

bool TFLEString::Parse(std::string_view text, std::string& value) const
{
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return false;
    value.assign(text.substr(1, text.size() - 2));
    return true;
}

bool TFLEFont::SetFromLine(std::string_view line, void* item)
{
    if (!OnSet)
        return false;
    TFontSpec font;
    Parse(ValueText(line), font);
    OnSet(item, Select(), font);
    return true;
}

std::string TFLEFont::Format(const TFontSpec& value) const
{
    std::string s = "name=\"" + OneLine(value.Name) + "\" size=" + std::to_string(value.Size) +
                    " color=" + IntToHexText(static_cast<int32_t>(value.Color));
    std::string styles;
    const auto add = [&styles](bool on, const char* word) {
        if (on)
            styles += (styles.empty() ? "" : ",") + std::string(word);
    };
    add(value.Bold, "bold");
    add(value.Italic, "italic");
    add(value.StrikeOut, "strikeout");
    add(value.Underline, "underline");
    if (!styles.empty())
        s += " style=" + styles;
    return s;
}

// Fills the parts that are present and keep their form; the rest keeps what
// `value` held. The parts may come in any order, but never from inside the
// quoted face name, so a name such as "size=3" cannot be mistaken for them.
bool TFLEFont::Parse(std::string_view text, TFontSpec& value) const
{
    size_t quoteBegin = std::string_view::npos;
    size_t quoteEnd = std::string_view::npos;
    if (const size_t n = text.find("name=\""); n != std::string_view::npos) {
        const size_t begin = n + 6;
        const size_t end = text.find('"', begin);
        if (end != std::string_view::npos) {
            if (end > begin)
                value.Name.assign(text.substr(begin, end - begin));
            quoteBegin = begin;
            quoteEnd = end;
        }
    }
    // Where a part's value starts, or npos.
    const auto part = [&](std::string_view label) {
        size_t at = text.find(label);
        if (at != std::string_view::npos && quoteBegin != std::string_view::npos &&
            at >= quoteBegin && at < quoteEnd)
            at = text.find(label, quoteEnd + 1);
        return at == std::string_view::npos ? at : at + label.size();
    };
    if (const size_t at = part("size="); at != std::string_view::npos) {
        int32_t size = 0;
        if (ParseIntText(UpToBlank(text, at), size))
            value.Size = size;
    }
    if (const size_t at = part("color="); at != std::string_view::npos) {
        TColor color = 0;
        if (ParseColor(UpToBlank(text, at), color))
            value.Color = color;
    }
    if (const size_t at = part("style="); at != std::string_view::npos) {
        const std::string_view styles = UpToBlank(text, at);
        const auto has = [styles](std::string_view word) {
            return styles.find(word) != std::string_view::npos;
        };
        value.Bold = value.Bold || has("bold");
        value.Italic = value.Italic || has("italic");
        value.StrikeOut = value.StrikeOut || has("strikeout");
        value.Underline = value.Underline || has("underline");
    }
    return true;
}

TFLEEnum::TFLEEnum(std::string_view key, std::vector<std::string> items)
    : TFLEValue(key), Items(std::move(items))
{
}

std::string TFLEEnum::Format(const int32_t& value) const
{
    return value >= 0 && static_cast<size_t>(value) < Items.size() ? Items[size_t(value)]
                                                                   : std::string();
}

bool TFLEEnum::Parse(std::string_view text, int32_t& value) const
{
    for (size_t i = 0; i < Items.size(); ++i)
        if (EqualsIgnoreCase(text, Items[i])) {
            value = static_cast<int32_t>(i);
            return true;
        }
    return false;
}

std::string TFLEIntXY::GetValueText(void* item)
{
    if (!OnGetX || !OnGetY)
        return {};
    const int32_t x = OnGetX(item, Select());
    return Format(x, OnGetY(item, Select()));
}

bool TFLEIntXY::SetFromLine(std::string_view line, void* item)
{
    int32_t x = 0;
    int32_t y = 0;
    if (!Parse(ValueText(line), x, y) || (!OnSetX && !OnSetY))
        return false;
    if (OnSetX)
        OnSetX(item, Select(), x);
    if (OnSetY)
        OnSetY(item, Select(), y);
    return true;
}

void TFLEIntXY::ValueCopy(void* destination, void* source)
{
    if (OnGetX && OnSetX)
        OnSetX(destination, Select(), OnGetX(source, Select()));
    if (OnGetY && OnSetY)
        OnSetY(destination, Select(), OnGetY(source, Select()));
}

std::string TFLEIntXY::Format(int32_t x, int32_t y)
{
    return "x=" + std::to_string(x) + " y=" + std::to_string(y);
}

// "x=40 y=16": the first number starts at the third character; the character
// after the one that ends it must be 'y', and the second number starts two
// characters further. Signs are not digits, so negative pairs do not parse.
bool TFLEIntXY::Parse(std::string_view text, int32_t& x, int32_t& y)
{
    if (text.empty() || text[0] != 'x')
        return false;
    size_t end = 0;
    if (!DigitRun(text, 2, x, end))
        return false;
    const size_t yPos = end + 1;
    if (yPos >= text.size() || text[yPos] != 'y')
        return false;
    return DigitRun(text, yPos + 2, y, end);
}

// --- sets -------------------------------------------------------------------------

TFLSet::TFLSet(std::string_view name, std::type_index objectType, std::function<void*()> getObject)
    : Name(name.substr(0, MaxFLNameLength)), ObjectType(objectType),
      FGetObject(std::move(getObject))
{
}

TFLSet::~TFLSet() = default;

void TFLSet::ActivateFamily(std::span<TFLEintrag* const> family, int count)
{
    for (TFLEintrag* e : family)
        e->Active = e->EntryNumber >= 1 && e->EntryNumber <= count;
}

// --- the line source of a load ----------------------------------------------------

// Hands out the lines of a device one at a time; a line ends at LF, CR or
// CR LF. A longer line than MaxFLLineLength is cut there and its remainder dropped,
// so a damaged file cannot make the reader hold unbounded text.
class TFileLoad::TLineReader
{
public:
    static constexpr size_t Chunk = 64 * 1024;
    static constexpr size_t MaxLine = MaxFLLineLength;

    explicit TLineReader(QIODevice& device) : Device(device) {}

    // The view stays valid until the next call.
    bool Next(std::string_view& line)
    {
        for (;;) {
            if (SkipLF) {
                if (Begin == End && !Refill())
                    return false;
                if (Buf[Begin] == '\n')
                    Scan = ++Begin;
                SkipLF = false;
            }
            const char* base = Buf.data();
            const char* found = std::find_if(base + Scan, base + End,
                                             [](char c) { return c == '\n' || c == '\r'; });
            const size_t pos = static_cast<size_t>(found - base);
            if (pos < End) {
                const size_t start = Begin;
                Begin = Scan = pos + 1;
                if (Buf[pos] == '\r')
                    SkipLF = true;
                if (Discarding) {
                    Discarding = false;
                    continue;
                }
                line = std::string_view(base + start, std::min(pos - start, MaxLine));
                return true;
            }
            Scan = End;
            if (!Discarding && End - Begin >= MaxLine) {
                line = std::string_view(base + Begin, MaxLine);
                Begin = Scan = End;
                Discarding = true;
                return true;
            }
            if (Discarding)
                Begin = Scan = End;
            if (!Refill()) {
                if (Begin == End || Discarding)
                    return false;
                line = std::string_view(Buf.data() + Begin, End - Begin);
                Begin = Scan = End;
                return true;
            }
        }
    }

private:
    // Moves the unread rest to the front and appends one chunk.
    bool Refill()
    {
        if (AtEnd)
            return false;
        if (Begin > 0) {
            std::memmove(Buf.data(), Buf.data() + Begin, End - Begin);
            End -= Begin;
            Scan -= Begin;
            Begin = 0;
        }
        if (Buf.size() < End + Chunk)
            Buf.resize(End + Chunk);
        const qint64 got = Device.read(Buf.data() + End, static_cast<qint64>(Chunk));
        if (got <= 0) {
            AtEnd = true;
            return false;
        }
        End += static_cast<size_t>(got);
        return true;
    }

    QIODevice& Device;
    std::vector<char> Buf;
    size_t Begin = 0; // first unread byte
    size_t Scan = 0;  // bytes before it hold no line end
    size_t End = 0;
    bool AtEnd = false;
    bool SkipLF = false;     // the last line ended with CR; an LF next belongs to it
    bool Discarding = false; // dropping the rest of an overlong line
};

// --- registry and file operations --------------------------------------------------

TFileLoad::TFileLoad() = default;
TFileLoad::~TFileLoad() = default;

TFileLoad& TFileLoad::Main()
{
    static TFileLoad instance;
    return instance;
}

void TFileLoad::Register(std::unique_ptr<TFLSet> set)
{
    FSetUnderConstruction = set.get();
    FSetList.push_back(std::move(set));
}

TFLSet* TFileLoad::FindSet(std::string_view headerLine) const
{
    for (const auto& set : FSetList)
        if (headerLine.starts_with(set->Name))
            return set.get();
    return nullptr;
}

void TFileLoad::ReportError(const std::string& text) const
{
    if (OnProgrammingError)
        OnProgrammingError(text);
    else
        qWarning("%s", text.c_str());
}

void TFileLoad::ValueCopyErased(TFLSet& set, void* destination, void* source)
{
    CopySource = source;
    CopyDestination = destination;
    for (const auto& entry : set.Entries())
        entry->ValueCopy(destination, source);
    CopySource = nullptr;
    CopyDestination = nullptr;
}

bool TFileLoad::SaveToFile()
{
    QSaveFile file(QString::fromStdString(ProjectFileName));
    // Where no file may be created beside the project, write it in place as
    // before rather than refuse.
    file.setDirectWriteFallback(true);
    if (ProjectFileName.empty() || !file.open(QIODevice::WriteOnly))
        return false;
    if (!SaveToDevice(file)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool TFileLoad::SaveToDevice(QIODevice& device)
{
    std::string text;
    FOutput = &text;
    TFLWriter writer(*this);
    if (OnWriteProject)
        OnWriteProject(writer);
    FOutput = nullptr;
    CurrentItem = nullptr;
    return device.write(text.data(), static_cast<qint64>(text.size())) ==
           static_cast<qint64>(text.size());
}

void TFLWriter::WriteErased(const TFLSet* set, void* item, const std::type_info& type)
{
    if (!set) {
        Owner.ReportError(std::string(MissingSetMessage));
        return;
    }
    if (set->ObjectType != std::type_index(type)) {
        Owner.ReportError("Set " + set->Name + " cannot store an object of another kind");
        return;
    }
    Owner.CurrentItem = item;
    Owner.WriteSet(*set);
}

void TFileLoad::WriteSet(const TFLSet& set)
{
    WriteLine(set.Name);
    std::string line;
    // Active is read entry by entry: a count getter switches the members of
    // its family that follow it.
    for (const auto& entry : set.Entries()) {
        if (!entry->Active)
            continue;
        line.assign(entry->Key);
        line += ' ';
        line += entry->GetValueText(CurrentItem);
        WriteLine(line);
    }
}

void TFileLoad::WriteLine(std::string_view text)
{
    if (!FOutput)
        return;
    FOutput->append(TrimRight(text));
    FOutput->push_back('\n');
}

bool TFileLoad::LoadFromFile()
{
    if (OnBeforeLoad)
        OnBeforeLoad();
    QByteArray bytes;
    LastReadFailure = ReadProjectBytes(QString::fromStdString(ProjectFileName), bytes);
    if (LastReadFailure != TProjectReadFailure::None)
        return false;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LoadFromDevice(buffer);
    return true;
}

void TFileLoad::LoadFromDevice(QIODevice& device)
{
    TLineReader reader(device);
    FReader = &reader;
    FPushBackFull = false;
    FLoading = true;
    std::string_view line;
    while (ReadLine(line)) {
        if (line.empty() || line[0] != 'P')
            continue;
        if (TFLSet* set = FindSet(line))
            LoadSet(*set);
    }
    FLoading = false;
    FReader = nullptr;
    FPushBackFull = false;
    CurrentItem = nullptr;
}

void TFileLoad::LoadSet(TFLSet& set)
{
    CurrentItem = set.GetObject();
    size_t expected = 0;
    int applied = 0;
    std::string_view line;
    while (ReadLine(line)) {
        if (line.empty())
            continue;
        if (line[0] == 'P') {
            PushBackLine(line);
            break;
        }
        // Without an object to fill, the block is read and dropped.
        if (CurrentItem && LoadEntry(set, line, expected))
            ++applied;
    }
    if (OnSetRead)
        OnSetRead(set, applied);
}

bool TFileLoad::LoadEntry(TFLSet& set, std::string_view line, size_t& expected)
{
    const auto& entries = set.Entries();
    if (expected < entries.size() && StartsWithKey(line, entries[expected]->Key)) {
        return entries[expected++]->SetFromLine(line, CurrentItem);
    }
    for (size_t i = 0; i < entries.size(); ++i)
        if (StartsWithKey(line, entries[i]->Key)) {
            expected = i + 1;
            return entries[i]->SetFromLine(line, CurrentItem);
        }
    return false;
}

bool TFileLoad::ReadLine(std::string_view& line)
{
    if (FPushBackFull) {
        FPushBackFull = false;
        line = FPushBack;
        return true;
    }
    return FReader && FReader->Next(line);
}

void TFileLoad::PushBackLine(std::string_view line)
{
    FPushBack = line;
    FPushBackFull = true;
}
