#include "uSheet.h"

#include "instruments/uPXControls.h"
#include "sheets/uRunSheet.h"
#include "shell/uLangStrings.h"
#include "shell/widgets/uColors.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include <algorithm>

bool FirstSheetFresh = false;
std::function<QWidget*(TSheet&)> TSheet::MakeEditLayer;

namespace {

std::vector<TSheet*> Sheets;
TSheet* Current = nullptr;

QSize ScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(0, 0);
}

const TRunSheetHooks* RunHooks()
{
    return TRunSheet::Instance() ? &TRunSheet::Instance()->Hooks : nullptr;
}

} // namespace

TSheet::TSheet(QWidget* owner) : QWidget(owner)
{
    hide();
    ResetBackground();
    if (MakeEditLayer)
        EditLayer = MakeEditLayer(*this);
    Sheets.push_back(this);
    FCaption =
        PXText("ttableiste.stlblatt", "Blatt", "Sheet") + " " + QString::number(Sheets.size());
}

TSheet::~TSheet()
{
    ClearInstruments();
    delete EditLayer;
    EditLayer = nullptr;
    std::erase(Sheets, this);
    if (Current == this)
        Current = nullptr;
}

void TSheet::ResetBackground()
{
    PicMode = 1;
    PicFile.clear();
    RunColor = DefaultSheetRunColor;
    EditColor = DefaultSheetEditColor;
    const QSize screen = ScreenSize();
    PicWidth = screen.width();
    PicHeight = screen.height();
    update();
}

QString TSheet::Caption() const
{
    const TRunSheetHooks* hooks = RunHooks();
    if (hooks && hooks->TabCaption)
        return hooks->TabCaption(SheetIndex(this));
    return FCaption;
}

void TSheet::SetCaption(const QString& caption)
{
    const TRunSheetHooks* hooks = RunHooks();
    if (hooks && hooks->SetTabCaption)
        hooks->SetTabCaption(SheetIndex(this), caption);
    else
        FCaption = caption;
}

void TSheet::ClearInstruments()
{
    // Deleting a host takes its attached instruments along, and every
    // instrument leaves the list itself, so the walk works on a guarded copy.
    std::vector<QPointer<TPXElement>> walk(Instruments.begin(), Instruments.end());
    for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
        TPXElement* e = it->data();
        if (e && !e->IsAttached)
            delete e;
    }
    Instruments.clear();
}

bool TSheet::Holds(const TPXElement* e) const
{
    return std::find(Instruments.begin(), Instruments.end(), e) != Instruments.end();
}

void TSheet::ToFront(TPXElement* e)
{
    if (!Holds(e))
        return;
    e->raise();
    if (e->EditFrame)
        e->EditFrame->RaiseImage();
    std::erase(Instruments, e);
    Instruments.push_back(e);
    RaiseEditLayer();
}

void TSheet::ToBack(TPXElement* e)
{
    if (!Holds(e))
        return;
    e->lower();
    if (e->EditFrame)
        e->EditFrame->LowerImage();
    std::erase(Instruments, e);
    Instruments.insert(Instruments.begin(), e);
    RaiseEditLayer();
}

void TSheet::RaiseEditLayer()
{
    if (EditLayer)
        EditLayer->raise();
}

void TSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(RunColor));
}

// ---------------------------------------------------------------------------

const std::vector<TSheet*>& SheetList()
{
    return Sheets;
}

int SheetIndex(const TSheet* sheet)
{
    const auto it = std::find(Sheets.begin(), Sheets.end(), sheet);
    return it == Sheets.end() ? -1 : int(it - Sheets.begin());
}

TSheet* CurrentSheet()
{
    return Current;
}

void SetCurrentSheet(TSheet* sheet)
{
    Current = sheet;
}

TSheet* SheetOf(const TPXElement* e)
{
    for (TSheet* sheet : Sheets)
        if (sheet->Holds(e))
            return sheet;
    return nullptr;
}

void DeleteSheet(int index)
{
    if (index < 0 || index >= int(Sheets.size()))
        return;
    TSheet* sheet = Sheets[size_t(index)];
    sheet->ClearInstruments();
    delete sheet;
}

void MoveSheet(int from, int to)
{
    const int n = int(Sheets.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    TSheet* moving = Sheets[size_t(from)];
    Sheets.erase(Sheets.begin() + from);
    Sheets.insert(Sheets.begin() + to, moving);
}
