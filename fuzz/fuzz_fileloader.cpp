// Arbitrary text as a project file, read with a few sets that hold every entry
// kind and a numbered family. Whatever was read must write back to a file that
// reads again into the same objects and writes the same text: a loaded
// project survives saving unchanged.
#include "persistence/uFileLoader.h"

#include <QBuffer>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TGeneral
{
    bool Active = false;
    std::string File;
    TFontSpec Font;
};

struct TThing
{
    int32_t Count = 2;
    double Scale = 1;
    bool Flag = false;
    TColor Color = 0x00FFFFFF;
    int32_t X = 0, Y = 0;
    std::string Text = "t";
    TFontSpec Font;
    int32_t Mode = 0;
    std::array<double, 3> Member{0, 0, 0};

    bool operator==(const TThing& o) const
    {
        // Reals may be not-a-number and texts lose trailing blanks when
        // written; both are covered by comparing the texts written.
        return Count == o.Count && Flag == o.Flag && Color == o.Color && X == o.X && Y == o.Y &&
               Font == o.Font && Mode == o.Mode;
    }
};

struct TProject
{
    TFileLoad Files;
    TGeneral General;
    std::vector<std::unique_ptr<TThing>> Things;
    std::vector<TFLEintrag*> Family;

    TProject()
    {
        auto& general = Files.CreateSet<TGeneral>("PXGENERAL", [this] { return &General; });
        general.Bool("active", &TGeneral::Active);
        general.String("file", &TGeneral::File);
        general.Font("font", &TGeneral::Font);

        auto& thing = Files.CreateSet<TThing>("PXTHING", [this]() -> TThing* {
            if (Things.size() >= 64)
                return nullptr;
            Things.push_back(std::make_unique<TThing>());
            return Things.back().get();
        });
        thing.Integer(
            "count",
            [this](const TThing& t) {
                TFLSet::ActivateFamily(Family, t.Count);
                return t.Count;
            },
            [](TThing& t, int32_t v) {
                if (v >= 0 && v <= 3)
                    t.Count = v;
            });
        for (int n = 1; n <= 3; ++n)
            Family.push_back(
                &thing
                     .Real(
                         "member" + std::to_string(n),
                         [](const TThing& t, int i) { return t.Member[size_t(i - 1)]; },
                         [](TThing& t, int i, double v) { t.Member[size_t(i - 1)] = v; })
                     .Numbered(n, n <= 2));
        thing.Real("scale", &TThing::Scale);
        thing.Bool("flag", &TThing::Flag);
        thing.Color("color", &TThing::Color);
        thing.IntXY("position", &TThing::X, &TThing::Y);
        thing.String("text", &TThing::Text);
        thing.Font("font", &TThing::Font);
        thing.Enum("mode", {"one", "two", "three"}, &TThing::Mode);

        Files.OnWriteProject = [this, &general, &thing](TFLWriter& w) {
            w.Write(&general, General);
            for (const auto& t : Things)
                w.Write(&thing, *t);
        };
        Files.OnProgrammingError = [](const std::string&) {
            std::abort();
        };
    }

    void Load(const QByteArray& text)
    {
        QBuffer buffer;
        buffer.setData(text);
        buffer.open(QIODevice::ReadOnly);
        Files.LoadFromDevice(buffer);
        if (Files.Loading() || Files.CurrentItem)
            std::abort();
    }

    QByteArray Save()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (!Files.SaveToDevice(buffer))
            std::abort();
        return buffer.data();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TProject first;
    first.Load(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const QByteArray written = first.Save();

    TProject second;
    second.Load(written);
    if (second.Things.size() != first.Things.size())
        std::abort();
    for (size_t i = 0; i < first.Things.size(); ++i)
        if (!(*first.Things[i] == *second.Things[i]))
            std::abort();
    if (second.Save() != written)
        std::abort();
    return 0;
}
