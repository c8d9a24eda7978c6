// plexato-cli project: reads a project file as the desktop program does,
// without a display.
//
// The general settings and the ports are real objects of the core, read and
// written through their own sets. Sheets and instruments are widgets and
// cannot exist here, so each of their blocks is read into a stand-in that
// keeps the text of every entry line as it was: a round trip then writes
// those blocks unchanged, in the program's order (general settings, ports,
// each sheet followed by its instruments).
#include "CliCommands.h"

#include "persistence/uFileLoader.h"
#include "ports/uComPort.h"
#include "ports/uPorts.h"
#include "ports/uUDPPort.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace {

// The general settings that exist without a display.
struct TCliSettings
{
    bool ShowCompileState = true;
};

// A sheet or instrument block, kept as its entry lines.
struct TKeptBlock
{
    std::string SetName;
    std::vector<std::pair<std::string, std::string>> Lines; // key, whole line
    bool Described = false;                                 // a block of the file filled it
};

struct TKeptSheet
{
    TKeptBlock Block;
    std::vector<std::unique_ptr<TKeptBlock>> Instruments;
};

// A block of the file as the reader cuts it: the header and its entry lines.
struct TFileBlock
{
    std::string Header;
    std::vector<std::string> Lines;
};

class TCliProject
{
public:
    TCliProject();
    ~TCliProject() { TPXPort::RemoveAllPorts(); }

    // Reads the blocks one after the other; `report` hears each one.
    void Load(const std::string& bytes, const std::function<void(const std::string&, int)>& report);
    std::string Write();

private:
    void RegisterStandIn(std::string_view name);
    void CountApplied();
    TKeptBlock* StandInFor(const std::string& setName);
    std::vector<TFileBlock> Blocks(const std::string& bytes) const;

    TFileLoad Files;
    TCliSettings Settings;
    TFLSet* GeneralSet = nullptr;
    // As New leaves the project: one empty sheet, no port.
    std::vector<std::unique_ptr<TKeptSheet>> Sheets;
    size_t Current = 0;
    bool FirstSheetFresh = true;
    const TFileBlock* Pending = nullptr;
    int Applied = 0;
};

TCliProject::TCliProject()
{
    Sheets.push_back(std::make_unique<TKeptSheet>());
    Sheets.back()->Block.SetName = "PXSHEET";
    TPXPort::RemoveAllPorts();
    // Start-up order: PXSHEET, PXGENERAL, the ports, the instrument kinds.
    RegisterStandIn("PXSHEET");
    auto& general = Files.CreateSet<TCliSettings>("PXGENERAL", [this] { return &Settings; });
    general.Bool("showCompileState", &TCliSettings::ShowCompileState);
    GeneralSet = &general;
    TComPort::RegisterFileSet(Files);
    TUDPPort::RegisterFileSet(Files);
    for (std::string_view name : ProjectSetNames)
        if (Files.FindSet(name) == nullptr)
            RegisterStandIn(name);
    CountApplied();
}

void TCliProject::RegisterStandIn(std::string_view name)
{
    const std::string setName(name);
    Files.CreateSet<TKeptBlock>(name, [this, setName] { return StandInFor(setName); });
}

template <class V> bool CountSetter(TFLEintrag& entry, int& counter)
{
    auto* e = dynamic_cast<TFLEValue<V>*>(&entry);
    if (!e || !e->OnSet)
        return e != nullptr;
    e->OnSet = [inner = e->OnSet, &counter](void* item, int index, const V& value) {
        ++counter;
        inner(item, index, value);
    };
    return true;
}

// A key counts as applied when its line reached the object's setter.
void TCliProject::CountApplied()
{
    for (const auto& set : Files.SetList())
        for (const auto& entry : set->Entries()) {
            if (CountSetter<int32_t>(*entry, Applied) || CountSetter<double>(*entry, Applied) ||
                CountSetter<bool>(*entry, Applied) || CountSetter<TColor>(*entry, Applied) ||
                CountSetter<std::string>(*entry, Applied) ||
                CountSetter<TFontSpec>(*entry, Applied))
                continue;
            if (auto* xy = dynamic_cast<TFLEIntXY*>(entry.get()); xy && xy->OnSetX)
                xy->OnSetX = [inner = xy->OnSetX, this](void* item, int index, const int32_t& v) {
                    ++Applied;
                    inner(item, index, v);
                };
        }
}

// The object a sheet or instrument block fills, as the program chooses it:
// the first sheet block fills the fresh first sheet, every further one adds
// a sheet and makes it current; instruments join the current sheet.
TKeptBlock* TCliProject::StandInFor(const std::string& setName)
{
    TKeptBlock* block = nullptr;
    if (setName == "PXSHEET") {
        if (FirstSheetFresh) {
            FirstSheetFresh = false;
            Current = 0;
        } else {
            Sheets.push_back(std::make_unique<TKeptSheet>());
            Current = Sheets.size() - 1;
        }
        block = &Sheets[Current]->Block;
    } else {
        auto& list = Sheets[Current]->Instruments;
        list.push_back(std::make_unique<TKeptBlock>());
        block = list.back().get();
    }
    block->SetName = setName;
    block->Described = true;
    if (!Pending)
        return block;
    // The entry lines that the reader could match with a key; a key read
    // twice keeps its first place and its last value.
    for (const std::string& line : Pending->Lines) {
        const size_t blank = line.find(' ');
        if (blank == 0 || blank == std::string::npos || blank > MaxFLNameLength)
            continue;
        const std::string key = line.substr(0, blank);
        auto it = std::find_if(block->Lines.begin(), block->Lines.end(),
                               [&key](const auto& kept) { return kept.first == key; });
        if (it == block->Lines.end())
            block->Lines.emplace_back(key, line);
        else
            it->second = line;
        ++Applied;
    }
    return block;
}

// Cuts the bytes into lines and blocks exactly as the project reader does:
// lines end at LF, CR or CR LF; a header is a line that names a set; any
// other line beginning with "P" ends a block, and what follows it up to the
// next header is not read.
std::vector<TFileBlock> TCliProject::Blocks(const std::string& bytes) const
{
    std::vector<TFileBlock> blocks;
    bool inBlock = false;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(pos, std::min(end - pos, MaxFLLineLength));
        pos = end + 1;
        if (end < bytes.size() && bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n')
            ++pos;
        if (line.empty())
            continue;
        if (line[0] == 'P') {
            inBlock = Files.FindSet(line) != nullptr;
            if (inBlock)
                blocks.push_back({line, {}});
            continue;
        }
        if (inBlock)
            blocks.back().Lines.push_back(std::move(line));
    }
    return blocks;
}

void TCliProject::Load(const std::string& bytes,
                       const std::function<void(const std::string&, int)>& report)
{
    for (const TFileBlock& block : Blocks(bytes)) {
        std::string text = block.Header + '\n';
        for (const std::string& line : block.Lines)
            text += line + '\n';
        QByteArray data = QByteArray::fromStdString(text);
        QBuffer device(&data);
        device.open(QIODevice::ReadOnly);
        Applied = 0;
        Pending = &block;
        Files.LoadFromDevice(device);
        Pending = nullptr;
        if (report)
            report(Files.FindSet(block.Header)->Name, Applied);
    }
}

std::string TrimmedLine(std::string_view line)
{
    size_t n = line.size();
    while (n > 0 && static_cast<unsigned char>(line[n - 1]) <= 0x20)
        --n;
    return std::string(line.substr(0, n)) + '\n';
}

std::string TCliProject::Write()
{
    std::string out;
    const auto writeReal = [this, &out](const std::function<void(TFLWriter&)>& walk) {
        Files.OnWriteProject = walk;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        Files.SaveToDevice(buffer);
        out += buffer.data().toStdString();
    };
    const auto writeKept = [&out](const TKeptBlock& block) {
        out += block.SetName + '\n';
        for (const auto& line : block.Lines)
            out += TrimmedLine(line.second);
    };
    writeReal([this](TFLWriter& w) {
        w.Write(GeneralSet, Settings);
        for (const auto& port : TPXPort::PortList()) {
            if (auto* com = dynamic_cast<TComPort*>(port.get()))
                w.Write(TComPort::FileSet(), *com);
            else if (auto* udp = dynamic_cast<TUDPPort*>(port.get()))
                w.Write(TUDPPort::FileSet(), *udp);
        }
    });
    for (const auto& sheet : Sheets) {
        writeKept(sheet->Block);
        for (const auto& instrument : sheet->Instruments)
            writeKept(*instrument);
    }
    Files.OnWriteProject = nullptr;
    return out;
}

bool ReadProjectFile(const std::string& path, std::string& bytes)
{
    QFile file(QString::fromStdString(path));
    if (path.empty() || QFileInfo(file).isDir() || !file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll().toStdString();
    return file.error() == QFileDevice::NoError;
}

} // namespace

int RunProject(const CliArgs& args)
{
    if (args.size() != 2 || (args[0] != "check" && args[0] != "roundtrip"))
        return CliError(2, "usage: project check FILE | project roundtrip FILE (see --help)");
    std::string bytes;
    if (!ReadProjectFile(args[1], bytes))
        return CliError(1, "cannot open '" + args[1] + "'");
    TCliProject project;
    if (args[0] == "check") {
        project.Load(bytes, [](const std::string& set, int applied) {
            std::printf("%s\t%d\n", set.c_str(), applied);
        });
        return 0;
    }
    project.Load(bytes, nullptr);
    const std::string text = project.Write();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
