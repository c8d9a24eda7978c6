/*
 * Builds one clickable panel per port and keeps every panel in a single shared registry with one
 * marked and one selected entry. CreateFor picks the serial or UDP subclass by the port's dynamic
 * type, then fills texts and status once the subclass exists. After that, the port's
 * StatusObserver callback runs ShowPortStatus whenever the port reports a change. Each box joins
 * the registry in its constructor and leaves it, detaching the observer too, in Withdraw, which
 * the destructor also runs. Clicks and the Delete key only emit signals; the receiver decides what
 * marking, selecting or deleting means.
 */
#include "uPortBox.h"

#include "ports/uComPort.h"
#include "ports/uPorts.h"
#include "ports/uUDPPort.h"
#include "uikit/uLangStrings.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

// Shared by all boxes: List in creation order until SortByPortList reorders it, plus the Marked
// and Selected entries, which Withdraw resets to null when their box leaves.
struct TBoxFamily
{
    QList<TPortBox*> List;
    TPortBox* Marked = nullptr;
    TPortBox* Selected = nullptr;
};

// A function-local static, built on the first call rather than at load time.
TBoxFamily& Family()
{
    static TBoxFamily family;
    return family;
}

QString FromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// --- TPortStatusStrip ---

TPortStatusStrip::TPortStatusStrip(QWidget* owner) : QWidget(owner)
{
    // paintEvent covers the whole rectangle, so Qt can skip erasing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Clicks on the strip select the box like clicks on any other part.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TPortStatusStrip::SetColor(TColor color)
{
    FColor = color;
    update();
}

void TPortStatusStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(FColor));
}

// --- TPortBox ---

TPortBox::TPortBox(TPXPort& port, int kind, QWidget* owner)
    : QWidget(owner), FPort(&port), FKind(kind)
{
    // Like the strip, the box paints every pixel itself in paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Focus by click only, so the Delete key reaches the marked box.
    setFocusPolicy(Qt::ClickFocus);
    // 350 is only the starting width; resizeEvent re-lays the strip, description and wait text
    // whenever the page changes it.
    resize(350, BoxHeight);

    Icon = new QLabel(this);
    Icon->setGeometry(5, 20, 44, 12);
    // The 44 x 12 label matches the image KindPicture draws.
    Icon->setPixmap(QPixmap::fromImage(KindPicture(kind)));

    Title = new QLabel(this);
    Title->move(55, 5);
    QFont bold = Title->font();
    bold.setBold(true);
    Title->setFont(bold);

    Description = new QLabel(this);
    Description->move(55, 30);

    FilterText = new QLabel(this);
    // Right-aligned within x 200..340, so in a 350-wide box the filter range ends just left of the
    // 6-pixel strip.
    FilterText->setGeometry(200, 5, 140, 18);
    FilterText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Drawn over the end of a long description (a by-id device name), so
    // it fills its background with the box's colour.
    WaitText = new QLabel(this);
    WaitText->setAutoFillBackground(true);
    WaitText->setContentsMargins(10, 0, 6, 0);
    WaitText->hide();

    StatusMark = new TPortStatusStrip(this);
    StatusMark->hide();

    // Every label lets mouse presses through, so the box's own mousePressEvent sees a click on any
    // label.
    for (QLabel* label : {Icon, Title, Description, FilterText, WaitText})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The port calls this on each status change; Withdraw sets it back to null, so the port no
    // longer calls into a box that is leaving.
    port.StatusObserver = [this](TPXPort&) {
        ShowPortStatus();
    };
    Family().List.append(this);
}

TPortBox::~TPortBox()
{
    // Repeats nothing harmful after an explicit Withdraw: FPort is already null and removeAll
    // finds nothing.
    Withdraw();
}

void TPortBox::Withdraw()
{
    if (FPort)
        FPort->StatusObserver = nullptr;
    FPort = nullptr;
    TBoxFamily& family = Family();
    family.List.removeAll(this);
    if (family.Marked == this)
        family.Marked = nullptr;
    if (family.Selected == this)
        family.Selected = nullptr;
}

TPortBox* TPortBox::CreateFor(TPXPort& port, QWidget* owner)
{
    TPortBox* box = nullptr;
    // The subclass is chosen by the port's dynamic type; a port that is neither serial nor UDP
    // gets no box and a null result.
    if (auto* com = dynamic_cast<TComPort*>(&port))
        box = new TPBCom(*com, owner);
    else if (auto* udp = dynamic_cast<TUDPPort*>(&port))
        box = new TPBUDP(*udp, owner);
    // Texts are filled here, not in the constructor, because TitleText and DescriptionText are
    // pure virtual in TPortBox and a virtual call in the base constructor would not reach the
    // subclass.
    if (box) {
        box->LangUpdate();
        box->Refresh();
        box->ShowPortStatus();
        box->show();
    }
    return box;
}

void TPortBox::Refresh()
{
    // A withdrawn box keeps whatever it last showed.
    if (!FPort)
        return;
    Description->setText(DescriptionText());
    Description->adjustSize();
    // The label is at least as wide as the space up to the strip less a 4-pixel gap: a 350-wide
    // box gives 350 - 55 - 6 - 4 = 285.
    Description->resize(std::max(Description->width(), width() - 55 - StatusWidth - 4),
                        Description->height());
    // Shows the range as "low - high" only while the port's filter is active, otherwise an empty
    // text.
    FilterText->setText(FPort->filterActive ? QString::number(FPort->FilterLow) + " - " +
                                                  QString::number(FPort->FilterHigh)
                                            : QString());
}

void TPortBox::LangUpdate()
{
    Title->setText(TitleText());
    Title->adjustSize();
    WaitText->setText(
        PXText("uinterfacesheet.swaitingfordevice", "warte auf Gerät", "waiting for device"));
    // The wait text's width changes with the language, so its right-aligned position is
    // recomputed.
    PlaceWaitText();
}

void TPortBox::ShowPortStatus()
{
    // A null port counts as not waiting, and hides the strip just below.
    const bool waiting = FPort && FPort->Mark() == TPortMark::Waiting;
    WaitText->setVisible(waiting);
    if (waiting) {
        PlaceWaitText();
        // Raised above Description, whose end it covers on the same line.
        WaitText->raise();
    }
    if (!FPort || FPort->Mark() == TPortMark::Hidden) {
        StatusMark->hide();
        return;
    }
    StatusMark->SetColor(FPort->MarkColor());
    StatusMark->show();
}

void TPortBox::HideStatus()
{
    StatusMark->hide();
    WaitText->hide();
}

bool TPortBox::StatusVisible() const
{
    // isVisibleTo asks whether the strip would show with this box shown, so the answer holds even
    // while the box itself is hidden.
    return StatusMark->isVisibleTo(this);
}

void TPortBox::SetMarkedLook(bool marked)
{
    // PlaceWaitText passes this colour to the wait text's background, so it keeps matching the
    // box.
    FColor = marked ? MarkedColor : NormalColor;
    PlaceWaitText();
    update();
}

void TPortBox::PlaceWaitText()
{
    QPalette palette = WaitText->palette();
    palette.setColor(QPalette::Window, ToQColor(FColor));
    WaitText->setPalette(palette);
    WaitText->adjustSize();
    // The right edge meets the strip and y 30 is the description line; a 350-wide box with an
    // 80-pixel text gives x = 350 - 6 - 80 = 264.
    WaitText->move(width() - StatusWidth - WaitText->width(), 30);
}

void TPortBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(FColor));
}

void TPortBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked(this);
    // Accepted for every button, so the press does not travel on to the parent widget; only the
    // left button emits clicked.
    event->accept();
}

void TPortBox::keyPressEvent(QKeyEvent* event)
{
    // Only an unmodified Delete asks for deletion; all other keys, Shift+Delete included, go to
    // QWidget's handling.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        event->accept();
        emit deleteRequested(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TPortBox::resizeEvent(QResizeEvent*)
{
    // The strip spans the full height at the right edge and is re-laid on each resize.
    StatusMark->setGeometry(width() - StatusWidth, 0, StatusWidth, height());
    // Uses sizeHint, not the current width, so a narrower box can shrink a label that an earlier,
    // wider layout stretched.
    Description->resize(std::max(Description->sizeHint().width(), width() - 55 - StatusWidth - 4),
                        Description->height());
    PlaceWaitText();
}

const QList<TPortBox*>& TPortBox::Boxes()
{
    return Family().List;
}

TPortBox* TPortBox::BoxOf(const TPXPort* port)
{
    if (!port)
        return nullptr;
    // Linear search over the registry; the first box holding this port is returned.
    for (TPortBox* box : Family().List)
        if (box->FPort == port)
            return box;
    return nullptr;
}

TPortBox* TPortBox::Marked()
{
    return Family().Marked;
}

TPortBox* TPortBox::Selected()
{
    return Family().Selected;
}

void TPortBox::SetMarked(TPortBox* box)
{
    Family().Marked = box;
}

void TPortBox::SetSelected(TPortBox* box)
{
    Family().Selected = box;
}

void TPortBox::SortByPortList()
{
    const TPXPort::TPortVector& ports = TPXPort::PortList();
    // Index of the box's port in the port list, matched by pointer identity.
    auto position = [&ports](const TPortBox* box) {
        const auto it = std::find_if(ports.begin(), ports.end(),
                                     [box](const auto& p) { return p.get() == box->FPort; });
        return it - ports.begin(); // ports.size() when the port is not listed
    };
    QList<TPortBox*>& list = Family().List;
    // stable_sort keeps creation order among boxes with equal positions, such as several whose
    // ports are absent from the list.
    std::stable_sort(list.begin(), list.end(), [&](const TPortBox* a, const TPortBox* b) {
        return position(a) < position(b);
    });
}

QImage TPortBox::KindPicture(int kind)
{
    // A small plug: a dark body with the kind written on it and contact pins
    // on the left, in the blue of the serial or the green of the network kind.
    QImage image(44, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Any kind other than KindCom is drawn in green with "UDP".
    const QColor body = kind == KindCom ? QColor(0x2F, 0x5F, 0x9F) : QColor(0x2F, 0x8F, 0x4F);
    // Two grey pins, x 0..3 at rows 3..4 and 7..8, left of the body that starts at x 4.
    p.fillRect(0, 3, 4, 2, QColor(0x70, 0x70, 0x70));
    p.fillRect(0, 7, 4, 2, QColor(0x70, 0x70, 0x70));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(4, 0, 40, 12), 3, 3);
    QFont font;
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(4, 0, 40, 12), Qt::AlignCenter, kind == KindCom ? "COM" : "UDP");
    return image;
}

// --- TPBCom ---

TPBCom::TPBCom(TComPort& port, QWidget* owner) : TPortBox(port, KindCom, owner) {}

QString TPBCom::DescriptionText() const
{
    // The cast relies on CreateFor building TPBCom only for a TComPort; Refresh calls this only
    // while the port is attached.
    const auto* port = static_cast<const TComPort*>(Port());
    return FromStd(port->PortName) + " | " + QString::number(port->BaudRate) + " |";
}

QString TPBCom::TitleText() const
{
    return PXText("uinterfacesheet.spbseriell", "Serielle Schnittstelle", "Serial Port");
}

// --- TPBUDP ---

TPBUDP::TPBUDP(TUDPPort& port, QWidget* owner) : TPortBox(port, KindUDP, owner) {}

QString TPBUDP::DescriptionText() const
{
    // As with TPBCom, only a TUDPPort reaches this box; the text gives local then remote, each
    // written as address /port.
    const auto* port = static_cast<const TUDPPort*>(Port());
    return FromStd(port->LocalAddress) + " /" + FromStd(port->LocalPort) + " | " +
           FromStd(port->RemoteAddress) + " /" + FromStd(port->RemotePort) + " |";
}

QString TPBUDP::TitleText() const
{
    return PXText("uinterfacesheet.spbudp", "IP/UDP Socket", "IP/UDP Socket");
}
