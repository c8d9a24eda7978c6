// The ribbon of the main window: quick-access buttons, the five pages with
// their groups of commands, the add menus and the Extras menu, and the layout
// that places them. The captions are set in uMainTexts.cpp; the layout is
// computed from their widths and runs again after a language switch.

#include "uMain.h"
#include "uMainRibbon.h"

#include "models/uProjectModel.h"
#include "persistence/uFileHandling.h"
#include "protocol/uTerminal.h"
#include "terminal/uCons.h"
#include "terminal/uStateMark.h"
#include "uStatusMark.h"
#include "uViewMode.h"
#include "uikit/IconButton.h"
#include "uikit/uLangStrings.h"
#include "uikit/uRibbonButton.h"
#include "uikit/uTabBar.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedWidget>

#include <algorithm>
#include <functional>

namespace {

// Captions sit at y 2 with a height of 18, so the first row of controls starts at 21.
constexpr int GroupTop = 21;    // first row of controls below the captions
// Two small buttons of SmallHeight 30 with ItemGap 4 between them fill it exactly: 30 + 4 + 30 =
// 64.
constexpr int GroupHeight = 64; // a large button; two small ones with a gap
constexpr int SmallHeight = 30;
constexpr int LargePicture = 32;
constexpr int SmallPicture = 22;
constexpr int ItemGap = 4;
// The space between groups; the separator line sits in its middle.
constexpr int GroupGap = 12;
constexpr TColor SeparatorColor = 0x00ACACAC;
constexpr TColor SwatchFrame = 0x00B4B4B4;
constexpr TColor SwatchHoverFrame = 0x00D0A886;

// Each icon is drawn from its vector form once, at the size the ribbon uses;
// the buttons then only copy the raster whenever they are laid out again.
TPicture RibbonIcon(const char* name, int size)
{
    // The cache is keyed by name and size, e.g. connect@32, so a large and a small button with the
    // same icon each get their own raster. The cache is static, lives for the whole program and is
    // never emptied.
    static QHash<QString, TPicture> cache;
    const QString key = QString::fromLatin1(name) + QLatin1Char('@') + QString::number(size);
    auto found = cache.constFind(key);
    if (found == cache.constEnd())
        found = cache.insert(key, IconRaster(name, size));
    return *found;
}

// Drawing the icons is a good part of the start-up: a button gets its
// picture when its page is first shown (ShowPageIcons).
const char* const PendingIcon = "pxPendingIcon";
const char* const PendingIconSize = "pxPendingIconSize";
const char* const PendingHelp = "pxPendingHelp";

TRibbonButton* MakeButton(QWidget* page, const char* icon, bool large)
{
    // The icon name and size are only stored as properties; ShowPageIcons draws the picture later.
    // Large buttons stack the picture over the text. Small ones put them side by side, with the
    // picture centred vertically: (30 - 22) / 2 = 4.
    auto* b = new TRibbonButton(page);
    const int size = large ? LargePicture : SmallPicture;
    b->setProperty(PendingIcon, QByteArray(icon));
    b->setProperty(PendingIconSize, size);
    b->AlignHorz = !large;
    if (large) {
        b->PicTop = 5;
        b->TextTop = 42;
    } else {
        b->PicLeft = 5;
        b->PicTop = (SmallHeight - size) / 2;
        b->TextLeft = 33;
    }
    return b;
}

QSize ButtonSize(const TRibbonButton* b)
{
    // A small button is its text start plus its caption plus 10: a caption 50 wide gives 33 + 50 +
    // 10 = 93 by 30. A large one is at least 66 wide, otherwise its caption plus 18, so a caption
    // of 70 gives 88 by 64.
    const int text = b->CaptionWidth();
    if (b->AlignHorz)
        return {b->TextLeft + text + 10, SmallHeight};
    return {std::max(66, text + 18), GroupHeight};
}

QSize ItemSize(QWidget* w)
{
    if (auto* b = qobject_cast<TRibbonButton*>(w))
        return ButtonSize(b);
    // Other widgets take their size hint, grown to their minimum size; for example, the terminal
    // port box is at least 170 wide.
    return w->sizeHint().expandedTo(w->minimumSize());
}

QWidget* MakeSeparator(QWidget* page)
{
    auto* line = new QWidget(page);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, ToQColor(SeparatorColor));
    line->setPalette(palette);
    return line;
}

QPlainTextEdit* MakeHelpBox(QWidget* page)
{
    auto* memo = new QPlainTextEdit(page);
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::StyledPanel);
    // The box takes focus only by a click, so tabbing passes over the help text.
    memo->setFocusPolicy(Qt::ClickFocus);
    return memo;
}

// A status mark at the top of a column, beside the first control of the
// column before it.
std::vector<QWidget*> MarkColumn(QWidget* page, TStateMark* mark)
{
    // A 1 by 30 placeholder makes the column hold two items. LayoutPages then spreads them, so the
    // mark lands at the column's top, level with the first control of the previous column.
    auto* below = new QWidget(page);
    below->setFixedSize(1, SmallHeight);
    return {mark, below};
}

} // namespace

// A colour swatch of the Console page: its outline lights up under the pointer.
class TColorSwatch : public QFrame
{
public:
    explicit TColorSwatch(QWidget* owner) : QFrame(owner)
    {
        setFixedSize(26, 26);
        setAttribute(Qt::WA_Hover);
    }
    TColor Fill = 0x00FFFFFF;
    TColor Outline = SwatchFrame;
    std::function<void()> OnClick;

protected:
    void enterEvent(QEnterEvent*) override
    {
        // The outline takes the hover colour until leaveEvent restores it.
        Outline = SwatchHoverFrame;
        update();
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        // A click is taken on release, and only while the swatch is enabled and has a handler.
        if (OnClick && isEnabled())
            OnClick();
    }
    void leaveEvent(QEvent*) override
    {
        Outline = SwatchFrame;
        update();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The swatch is painted in three layers: a 1-pixel outline, a 2-pixel white ring, and the
        // fill inside an inset of 3, which is 20 by 20 on the 26 by 26 swatch.
        p.fillRect(rect(), ToQColor(Outline));
        p.fillRect(rect().adjusted(1, 1, -1, -1), Qt::white);
        p.fillRect(rect().adjusted(3, 3, -3, -3), ToQColor(Fill));
    }
};

// One line of the manual commands: a caption, the text box and its button,
// with the strip along which the send indicators run above box and button.
class TSimulationRow : public QWidget
{
public:
    TSimulationRow(QWidget* owner, const char* icon) : QWidget(owner)
    {
        Label = new QLabel(this);
        Edit = new QLineEdit(this);
        Edit->setMaxLength(255);
        Button = MakeButton(this, icon, false);
        Strip = new QWidget(this);
        // The strip ignores the mouse, so it takes no clicks.
        Strip->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QLabel* Label;
    QLineEdit* Edit;
    TRibbonButton* Button;
    QWidget* Strip;
    int LabelWidth = 60;
    static constexpr int EditWidth = 170;
    static constexpr int StripHeight = 6;
    static constexpr int RowHeight = 24;

    int ButtonWidth() const { return ButtonSize(Button).width(); }
    QSize sizeHint() const override
    {
        // With the default LabelWidth 60 and a button 93 wide, this gives 60 + 170 + 4 + 93 = 327
        // wide by 6 + 1 + 24 = 31 high.
        return {LabelWidth + EditWidth + ItemGap + ButtonWidth(), StripHeight + 1 + RowHeight};
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // The row controls start one pixel below the strip. The strip starts at LabelWidth, so it
        // spans the text box and the button but not the caption.
        const int top = StripHeight + 1;
        Label->setGeometry(0, top, LabelWidth, RowHeight);
        Edit->setGeometry(LabelWidth, top, EditWidth, RowHeight);
        Button->setGeometry(LabelWidth + EditWidth + ItemGap, top, ButtonWidth(), RowHeight);
        Strip->setGeometry(LabelWidth, 0, width() - LabelWidth, StripHeight);
    }
};

void TMainForm::ShowPageIcons(int page)
{
    // An index outside the pages returns at once.
    if (page < 0 || size_t(page) >= Ribbon->Pages.size())
        return;
    for (TRibbonButton* b : Ribbon->Pages[size_t(page)].Page->findChildren<TRibbonButton*>()) {
        // Only buttons with a pending icon name get a picture. The name is cleared afterwards, so
        // later visits of the page draw nothing again.
        const QByteArray icon = b->property(PendingIcon).toByteArray();
        if (icon.isEmpty())
            continue;
        b->SetPicture(RibbonIcon(icon.constData(), b->property(PendingIconSize).toInt()));
        b->setProperty(PendingIcon, QVariant());
    }
    // A help text held back by SetHelpText is shown the same way, and only once.
    if (QPlainTextEdit* help = Ribbon->Pages[size_t(page)].Help) {
        const QVariant text = help->property(PendingHelp);
        if (text.isValid()) {
            help->setPlainText(text.toString());
            help->setProperty(PendingHelp, QVariant());
        }
    }
}

// A help box lays its text out when the text comes: the box of a page never
// shown takes it when the page is first shown; one that shows a text already
// takes the new one at once.
void TMainForm::SetHelpText(QPlainTextEdit* memo, const QString& text)
{
    // An empty document decides the path: a help text set to an empty string leaves the box empty,
    // so a later text again goes through the pending property.
    if (!memo->document()->isEmpty()) {
        memo->setPlainText(text);
        return;
    }
    memo->setProperty(PendingHelp, text);
    // The help box is a direct child of its page, so comparing its parent with the current page
    // tells whether the box is on screen.
    if (PageArea->currentWidget() == memo->parentWidget())
        ShowPageIcons(PageArea->currentIndex());
}

void TMainForm::CreateQuickAccess()
{
    // Quick-access pictures are drawn at once at 27 pixels, not deferred like the page buttons.
    auto icon = [this](const char* name) {
        auto* b = new TIconButton(PanelRibbon);
        b->SetPicture(RibbonIcon(name, 27));
        return b;
    };
    IconButtonNeu = icon("new");
    IconButtonOeffnen = icon("open");
    IconButtonSaveAs = icon("save_as");
    IconButtonSave = icon("save");
    const TIconButton* buttons[] = {IconButtonNeu, IconButtonOeffnen, IconButtonSaveAs,
                                    IconButtonSave};
    int left = 0;
    // There are four 29-pixel buttons, each followed by a 1-pixel line, stepping 30. They end at
    // 120, where LayoutRibbon starts the tab bar.
    for (const TIconButton* b : buttons) {
        const_cast<TIconButton*>(b)->setGeometry(left, 0, 29, 29);
        auto* line = MakeSeparator(PanelRibbon);
        line->setGeometry(left + 29, 3, 1, 23);
        QuickSeparators.push_back(line);
        left += 30;
    }
    connect(IconButtonNeu, &TIconButton::clicked, this, [this] { FFileHandling->New(); });
    connect(IconButtonOeffnen, &TIconButton::clicked, this, [this] { FFileHandling->Open(); });
    connect(IconButtonSaveAs, &TIconButton::clicked, this, [this] { FFileHandling->SaveAs(); });
    connect(IconButtonSave, &TIconButton::clicked, this, [this] { FFileHandling->Save(); });

    // LayoutRibbon places the two full-width lines, at y 29 and on the ribbon's bottom row.
    for (QWidget** line : {&RibbonLineTop, &RibbonLineBottom}) {
        *line = new QWidget(PanelRibbon);
        (*line)->setAutoFillBackground(true);
        QPalette palette = (*line)->palette();
        palette.setColor(QPalette::Window, QColor(0x8F, 0x8F, 0x8F));
        (*line)->setPalette(palette);
    }

    StatusShape = new TStatusMark(PanelRibbon);
    AliveMark = new TAliveMark(PanelRibbon);
    // The mark stays hidden until it is used; LayoutRibbon moves it only while PanelRibbon is its
    // parent.
    AliveMark->hide();

    IconButtonExtras = icon("extras");
    // The menu opens just below the button. MenuExtras comes from CreateExtrasMenu and must exist
    // by the first click.
    connect(IconButtonExtras, &TIconButton::clicked, this, [this] {
        MenuExtras->popup(IconButtonExtras->mapToGlobal(QPoint(0, IconButtonExtras->height())));
    });
}

void TMainForm::CreatePages()
{
    // Five tabs, one for each TMainPage value.
    PageTabBar = new TTabBar(PanelRibbon, 5);
    PageTabBar->SetColor(TabBarColor);
    PageArea = new QStackedWidget(PanelRibbon);
    PageArea->setAutoFillBackground(true);
    QPalette palette = PageArea->palette();
    palette.setColor(QPalette::Window, Qt::white);
    PageArea->setPalette(palette);

    Ribbon = std::make_unique<TRibbonLayout>();
    // All five empty pages exist before any is filled, because AddGroup indexes Ribbon->Pages by
    // page number. Their stacking order matches TMainPage.
    for (int i = 0; i < 5; ++i) {
        auto* page = new QWidget;
        PageArea->addWidget(page);
        Ribbon->Pages.push_back({page, {}, {}, nullptr});
    }
    CreateRunPage(PageArea->widget(PageRun));
    CreateEditPage(PageArea->widget(PageEdit));
    CreateConsolePage(PageArea->widget(PageConsole));
    CreateTerminalPage(PageArea->widget(PageTerminal));
    CreateInterfacePage(PageArea->widget(PageInterface));
    // OnChange is assigned only after this, so selecting the start page here runs no enter steps.
    PageArea->setCurrentIndex(PageTabBar->ActiveTab());

    PageTabBar->OnChange = [this](TTabBar* bar) {
        PageChanged(bar->ActiveTab());
    };
}

TRibbonGroup& TMainForm::AddGroup(int page, QLabel** caption)
{
    // Each group gets a caption and a separator, so Separators[gi] belongs to Groups[gi] in
    // LayoutPages. The returned reference can be invalidated by the next push_back on the same
    // page, which is why callers take g afresh from every AddGroup.
    QWidget* p = Ribbon->Pages[size_t(page)].Page;
    auto* label = new QLabel(p);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x50, 0x50, 0x50));
    label->setPalette(palette);
    if (caption)
        *caption = label;
    Ribbon->Pages[size_t(page)].Groups.push_back({label, {}});
    Ribbon->Pages[size_t(page)].Separators.push_back(MakeSeparator(p));
    return Ribbon->Pages[size_t(page)].Groups.back();
}

void TMainForm::CreateRunPage(QWidget* page)
{
    // Caption slots are numbered across all pages, from 0 here to 23 on the Interface page.
    TRibbonGroup* g = &AddGroup(PageRun, &Ribbon->Caption[0]);
    ButtonConnect = MakeButton(page, "connect", true);
    ButtonDisconnect = MakeButton(page, "disconnect", true);
    g->Columns = {{ButtonConnect}, {ButtonDisconnect}};
    connect(ButtonConnect, &TRibbonButton::clicked, this, [this] { FTerminal->Connect(); });
    connect(ButtonDisconnect, &TRibbonButton::clicked, this, [this] { FTerminal->Disconnect(); });

    g = &AddGroup(PageRun, &Ribbon->Caption[1]);
    ButtonValReset = MakeButton(page, "clear_values", true);
    g->Columns = {{ButtonValReset}};
    connect(ButtonValReset, &TRibbonButton::clicked, this, &TMainForm::ClearValues);

    g = &AddGroup(PageRun, &Ribbon->Caption[2]);
    auto* recv = new TSimulationRow(page, "line_in");
    auto* send = new TSimulationRow(page, "line_out");
    recv->Edit->setText(PXText("tmainform.editsimulaterecv.text", "#1F10;", "#1F10;"));
    send->Edit->setText(PXText("tmainform.editsimulatesend.text", "#25STest;", "#25STest;"));
    Ribbon->SimRows = {recv, send};
    // The row captions fill slots 3 and 4, so they are relabelled together with the group
    // captions.
    Ribbon->Caption[3] = recv->Label;
    Ribbon->Caption[4] = send->Label;
    EditSimulateRecv = recv->Edit;
    EditSimulateSend = send->Edit;
    ButtonSimulateRecv = recv->Button;
    ButtonSimulateSend = send->Button;
    StripSimulateRecv = recv->Strip;
    StripSimulateSend = send->Strip;
    // Both rows form one column, so the spread rule stacks them: 31 + 31 = 62 leaves 2, and the
    // gap is raised to ItemGap 4.
    g->Columns = {{recv, send}};
    connect(ButtonSimulateRecv, &TRibbonButton::clicked, this, &TMainForm::SimulateReceive);
    connect(EditSimulateRecv, &QLineEdit::returnPressed, this, &TMainForm::SimulateReceive);
    connect(ButtonSimulateSend, &TRibbonButton::clicked, this, &TMainForm::SimulateSend);
    connect(EditSimulateSend, &QLineEdit::returnPressed, this, &TMainForm::SimulateSend);

    g = &AddGroup(PageRun, &Ribbon->Caption[5]);
    CheckBoxCompileState = new QCheckBox(page);
    // The box is checked before its signal is connected, so CompileStateClicked is not called
    // during construction.
    CheckBoxCompileState->setChecked(true);
    // The channel list beside the running sheet: the only page that is
    // connected and can show it, so its live figures can be watched.
    CheckBoxRunChannelList = new QCheckBox(page);
    g->Columns = {{CheckBoxCompileState, CheckBoxRunChannelList}};
    connect(CheckBoxCompileState, &QCheckBox::toggled, this, &TMainForm::CompileStateClicked);
    // This acts only while Run is active; otherwise EnterRunPage reads the box when Run is next
    // entered.
    connect(CheckBoxRunChannelList, &QCheckBox::toggled, this, [this](bool on) {
        if (ActivePage() == PageRun)
            ShowChannelList(on);
    });

    g = &AddGroup(PageRun, &Ribbon->Caption[6]);
    ButtonFullWindow = MakeButton(page, "full_window", true);
    ButtonFullScreen = MakeButton(page, "full_screen", true);
    g->Columns = {{ButtonFullWindow}, {ButtonFullScreen}};
    connect(ButtonFullWindow, &TRibbonButton::clicked, this, [this] { FViewMode->FullWindow(); });
    connect(ButtonFullScreen, &TRibbonButton::clicked, this, [this] { FViewMode->FullScreen(); });
}

void TMainForm::CreateEditPage(QWidget* page)
{
    TRibbonGroup* g = &AddGroup(PageEdit, &Ribbon->Caption[7]);
    ButtonDelete = MakeButton(page, "remove", true);
    g->Columns = {{ButtonDelete}};
    connect(ButtonDelete, &TRibbonButton::clicked, this, &TMainForm::DeleteSelection);

    g = &AddGroup(PageEdit, &Ribbon->Caption[8]);
    ButtonInstAD = MakeButton(page, "add_analog_digital", false);
    ButtonInstChart = MakeButton(page, "add_charts", false);
    ButtonInstText = MakeButton(page, "add_text_instruments", false);
    ButtonInstSwitches = MakeButton(page, "add_switching_instruments", false);
    ButtonInstOpt = MakeButton(page, "add_optical_instruments", false);
    ButtonInstExt = MakeButton(page, "add_extended_instruments", false);
    // Three columns of two small buttons each; their clicks are connected in CreateAddMenus.
    g->Columns = {{ButtonInstAD, ButtonInstChart},
                  {ButtonInstText, ButtonInstSwitches},
                  {ButtonInstOpt, ButtonInstExt}};

    g = &AddGroup(PageEdit, &Ribbon->Caption[9]);
    ButtonKanalliste = MakeButton(page, "channel_list", false);
    ButtonHintergrund = MakeButton(page, "background", false);
    g->Columns = {{ButtonKanalliste, ButtonHintergrund}};
    connect(ButtonKanalliste, &TRibbonButton::clicked, this, &TMainForm::ShowChannelListCommand);
    connect(ButtonHintergrund, &TRibbonButton::clicked, this, &TMainForm::ShowBackgroundCommand);
}

void TMainForm::CreateConsolePage(QWidget* page)
{
    TRibbonGroup* g = &AddGroup(PageConsole, &Ribbon->Caption[10]);
    CheckBoxConsActive = new QCheckBox(page);
    ButtonClear1 = MakeButton(page, "clear_screen", false);
    ConsMark = new TStateMark(page);
    g->Columns = {{CheckBoxConsActive, ButtonClear1}, MarkColumn(page, ConsMark)};

    g = &AddGroup(PageConsole, &Ribbon->Caption[11]);
    ButtonConnect2 = MakeButton(page, "connect", false);
    ButtonDisconnect2 = MakeButton(page, "disconnect", false);
    g->Columns = {{ButtonConnect2, ButtonDisconnect2}};
    connect(ButtonConnect2, &TRibbonButton::clicked, this, [this] { FTerminal->Connect(); });
    connect(ButtonDisconnect2, &TRibbonButton::clicked, this, [this] { FTerminal->Disconnect(); });

    g = &AddGroup(PageConsole, &Ribbon->Caption[12]);
    ButtonConsFont = MakeButton(page, "font", false);
    // The swatches are stored in QFrame fields; FillSwatch, SwatchColor and ConnectConsoleCommands
    // cast them back to TColorSwatch.
    ConsFontColor = new TColorSwatch(page);
    // The text swatch starts with a zero fill and the background swatch with the class's default.
    // ConnectConsoleCommands later replaces both with the console's colours.
    static_cast<TColorSwatch*>(ConsFontColor)->Fill = 0x00000000;
    ConsBackColor = new TColorSwatch(page);
    g->Columns = {{ButtonConsFont}, {ConsFontColor, ConsBackColor}};

    g = &AddGroup(PageConsole, &Ribbon->Caption[13]);
    ButtonConsFile = MakeButton(page, "file_record", false);
    CheckBoxConsRec = new QCheckBox(page);
    ConsRecMark = new TStateMark(page);
    g->Columns = {{ButtonConsFile, CheckBoxConsRec}, MarkColumn(page, ConsRecMark)};

    g = &AddGroup(PageConsole, &Ribbon->Caption[14]);
    MemoHelpCons = MakeHelpBox(page);
    // This group has no columns, so LayoutPages gives the help box the rest of the page width.
    Ribbon->Pages[PageConsole].Help = MemoHelpCons;
}

void TMainForm::CreateTerminalPage(QWidget* page)
{
    TRibbonGroup* g = &AddGroup(PageTerminal, &Ribbon->Caption[15]);
    CheckBoxTermActive = new QCheckBox(page);
    ButtonClear = MakeButton(page, "clear_screen", false);
    TermMark = new TStateMark(page);
    g->Columns = {{CheckBoxTermActive, ButtonClear}, MarkColumn(page, TermMark)};

    g = &AddGroup(PageTerminal, &Ribbon->Caption[16]);
    ButtonConnect3 = MakeButton(page, "connect", false);
    ButtonDisconnect3 = MakeButton(page, "disconnect", false);
    g->Columns = {{ButtonConnect3, ButtonDisconnect3}};
    connect(ButtonConnect3, &TRibbonButton::clicked, this, [this] { FTerminal->Connect(); });
    connect(ButtonDisconnect3, &TRibbonButton::clicked, this, [this] { FTerminal->Disconnect(); });

    g = &AddGroup(PageTerminal, &Ribbon->Caption[17]);
    // This slot holds a label beside the port box, not a group caption, and is laid out as the
    // column's first item.
    Ribbon->Caption[18] = new QLabel(page);
    ComboBoxTermPort = new QComboBox(page);
    ComboBoxTermPort->setMinimumWidth(170);
    g->Columns = {{Ribbon->Caption[18], ComboBoxTermPort}};

    g = &AddGroup(PageTerminal, &Ribbon->Caption[19]);
    MemoHelpTerm = MakeHelpBox(page);
    Ribbon->Pages[PageTerminal].Help = MemoHelpTerm;
}

void TMainForm::ConnectConsoleCommands()
{
    auto* fontSwatch = static_cast<TColorSwatch*>(ConsFontColor);
    auto* backSwatch = static_cast<TColorSwatch*>(ConsBackColor);
    // Needs ConsoleSheet, so this runs after the console window is built; the swatches start with
    // the sheet's current colours.
    fontSwatch->Fill = FromQColor(ConsoleSheet->TextColor());
    backSwatch->Fill = FromQColor(ConsoleSheet->BackColor());
    auto pick = [this](TColorSwatch* swatch, bool text) {
        const QColor chosen = QColorDialog::getColor(ToQColor(swatch->Fill), this);
        // A cancelled colour dialog returns an invalid colour, and then nothing changes.
        if (!chosen.isValid())
            return;
        swatch->Fill = FromQColor(chosen);
        swatch->update();
        if (text)
            ConsoleSheet->SetTextColor(chosen);
        else
            ConsoleSheet->SetBackColor(chosen);
    };
    // pick is copied into each handler, as is the swatch pointer.
    fontSwatch->OnClick = [pick, fontSwatch] {
        pick(fontSwatch, true);
    };
    backSwatch->OnClick = [pick, backSwatch] {
        pick(backSwatch, false);
    };
    connect(ButtonConsFont, &TRibbonButton::clicked, this, [this] {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, ConsoleSheet->Memo1->font(), this);
        // The font is applied only when the dialog was accepted.
        if (ok)
            ConsoleSheet->Memo1->setFont(font);
    });
    connect(ButtonConsFile, &TRibbonButton::clicked, this, [this] {
        // Nothing is asked while the console file is open. The dialog starts at the current file
        // name inside StartDir, and an empty answer keeps the old name.
        if (FCons->FileOpen())
            return;
        const QString name =
            QFileDialog::getSaveFileName(this, PXText("ulangstrings.sdatei", "Datei", "File"),
                                         QDir(StartDir).filePath(FCons->FileName()));
        if (!name.isEmpty())
            FCons->SetFileName(name);
    });
}

void TMainForm::FillSwatch(QFrame* swatch, TColor color)
{
    // Valid only for ConsFontColor and ConsBackColor, the two frames built as TColorSwatch.
    static_cast<TColorSwatch*>(swatch)->Fill = color;
    swatch->update();
}

TColor TMainForm::SwatchColor(const QFrame* swatch)
{
    return static_cast<const TColorSwatch*>(swatch)->Fill;
}

void TMainForm::CreateInterfacePage(QWidget* page)
{
    TRibbonGroup* g = &AddGroup(PageInterface, &Ribbon->Caption[20]);
    BitBtnEntf = MakeButton(page, "remove_port", true);
    g->Columns = {{BitBtnEntf}};

    g = &AddGroup(PageInterface, &Ribbon->Caption[21]);
    BitBtnCom = MakeButton(page, "add_serial_port", true);
    BitBtnUDP = MakeButton(page, "add_udp_port", true);
    g->Columns = {{BitBtnCom}, {BitBtnUDP}};

    g = &AddGroup(PageInterface, &Ribbon->Caption[22]);
    ButtonTest = MakeButton(page, "connection_test", true);
    // Read by the ports at each connect: an adapter unplugged while
    // connected is waited for instead of ending the connection.
    CheckBoxReconnect = new QCheckBox(page);
    g->Columns = {{ButtonTest}, {CheckBoxReconnect}};
    connect(CheckBoxReconnect, &QCheckBox::toggled, this,
            [](bool on) { MainProject().General.Reconnect = on; });
    connect(ButtonTest, &TRibbonButton::clicked, this, &TMainForm::ConnectionTest);

    g = &AddGroup(PageInterface, &Ribbon->Caption[23]);
    MemoHelpInterf = MakeHelpBox(page);
    Ribbon->Pages[PageInterface].Help = MemoHelpInterf;

    connect(BitBtnCom, &TRibbonButton::clicked, this, &TMainForm::AddSerialPort);
    connect(BitBtnUDP, &TRibbonButton::clicked, this, &TMainForm::AddUDPPort);
    // The port configuration window, which selects the port to remove, is
    // not part of the program yet.
    BitBtnEntf->setEnabled(false);
}

void TMainForm::CreateExtrasMenu()
{
    MenuExtras = new QMenu(this);
    // The submenu and the about entry start without captions. They are kept in Ribbon so the
    // language switch can set their texts.
    QMenu* lang = MenuExtras->addMenu(QString());
    Ribbon->MenuLang = lang;
    // The same three captions in every language.
    const std::pair<QString, const char*> languages[] = {
        {QStringLiteral("Deutsch"), "de"},
        {QStringLiteral("English"), "en"},
        {QString::fromUtf8("中文"), "zh"},
    };
    for (const auto& [caption, code] : languages) {
        const QString c = QLatin1String(code);
        // The code is copied into a QString that the handler keeps.
        connect(lang->addAction(caption), &QAction::triggered, this, [this, c] { SetLanguage(c); });
    }
    Ribbon->MenuAbout = MenuExtras->addAction(QString());
    connect(Ribbon->MenuAbout, &QAction::triggered, this, &TMainForm::ShowAbout);
}

void TMainForm::LayoutPages()
{
    // Both simulation rows align their text boxes.
    int labelWidth = 0;
    // The label width is the hint plus 6, taking the wider of both rows: hint widths of 48 and 55
    // give 61 for both rows.
    for (TSimulationRow* row : Ribbon->SimRows)
        labelWidth = std::max(labelWidth, row->Label->sizeHint().width() + 6);
    for (TSimulationRow* row : Ribbon->SimRows)
        row->LabelWidth = labelWidth;

    const int pageWidth = PageArea->width();
    for (TRibbonPageLayout& page : Ribbon->Pages) {
        // Each page is laid out from x = 6, group by group and column by column.
        int x = 6;
        for (size_t gi = 0; gi < page.Groups.size(); ++gi) {
            TRibbonGroup& group = page.Groups[gi];
            const int start = x;
            for (const auto& column : group.Columns) {
                int columnWidth = 0;
                // A column is as wide as its widest item.
                for (QWidget* w : column)
                    columnWidth = std::max(columnWidth, ItemSize(w).width());
                // Items of a column share its height: one fills it, two or
                // more are spread from its top to its bottom.
                int used = 0;
                for (QWidget* w : column)
                    used += ItemSize(w).height();
                const int n = int(column.size());
                // A single item is centred: a large button (64) sits at y 21, and a lone small one
                // (30) at 21 + 17 = 38. Two small buttons leave 4, so they sit at 21 and 55.
                const int gap = n > 1 ? std::max(ItemGap, (GroupHeight - used) / (n - 1)) : 0;
                int y = GroupTop + (n == 1 ? std::max(0, (GroupHeight - used) / 2) : 0);
                for (QWidget* w : column) {
                    const QSize s = ItemSize(w);
                    // Buttons and combo boxes stretch to the column width; other widgets keep
                    // their own width.
                    const bool fill =
                        qobject_cast<TRibbonButton*>(w) || qobject_cast<QComboBox*>(w);
                    w->setGeometry(x, y, fill ? columnWidth : s.width(), s.height());
                    y += s.height() + gap;
                }
                x += columnWidth + ItemGap;
            }
            if (group.Columns.empty() && page.Help) {
                // The help box takes what is left of the page.
                const int w = std::max(220, pageWidth - x - 8);
                page.Help->setGeometry(x, GroupTop, w, GroupHeight);
                x += w + ItemGap;
            }
            // Drops the gap after the last column, so x becomes the group's right edge.
            x -= ItemGap;
            // The caption is centred over its group, and may widen it.
            const int captionWidth = group.Caption->sizeHint().width();
            if (captionWidth > x - start) {
                // Example: items 66 wide under a caption 100 wide move right by 17, and the group
                // becomes 100 wide. Only items in Columns are moved.
                const int shift = (captionWidth - (x - start)) / 2;
                for (const auto& column : group.Columns)
                    for (QWidget* w : column)
                        w->move(w->x() + shift, w->y());
                x = start + captionWidth;
            }
            group.Caption->setGeometry(start, 2, x - start, 18);
            QWidget* line = page.Separators[gi];
            const bool last = gi + 1 == page.Groups.size();
            // The separator sits 6 pixels right of the group and is hidden after the last group;
            // the next group starts 13 pixels further on.
            line->setGeometry(x + GroupGap / 2, 4, 1, 82);
            line->setVisible(!last);
            x += GroupGap + 1;
        }
    }
}

void TMainForm::LayoutRibbon()
{
    const int w = width();
    PanelRibbon->setGeometry(0, 0, w, RibbonHeight);
    RibbonLineTop->setGeometry(0, 29, w, 1);
    // The tab bar runs from 120, after the four quick-access buttons, to w - 135. This leaves room
    // for the status field at w - 130 and the Extras button at w - 29.
    PageTabBar->setGeometry(120, 0, std::max(0, w - 255), 30);
    StatusShape->setGeometry(w - 130, 4, 100, 22);
    IconButtonExtras->setGeometry(w - 29, 0, 29, 29);
    if (AliveMark->parentWidget() == PanelRibbon)
        AliveMark->move(w - 36, 6);
    // The page area fills rows 30 to 118, between the top line at 29 and the bottom line at 119.
    PageArea->setGeometry(0, 30, w, RibbonHeight - 31);
    RibbonLineBottom->setGeometry(0, RibbonHeight - 1, w, 1);
    // LayoutPages reads the page area's width, so it must come after the setGeometry above.
    LayoutPages();
}

void TMainForm::CreateAddMenus()
{
    struct TMenuEntry
    {
        QMenu** Menu;
        const char* SetName;
        const char* Id;
        const char* German;
        const char* English;
    };
    // "Bildanzeige" has no English text of its own.
    const TMenuEntry items[] = {
        {&MenuInstAD, "PXNUMERICDISP", "tmainform.menuitem_pxnumeric.caption", "Numerische Anzeige",
         "Numeric Display"},
        {&MenuInstAD, "PXNUMERICOUT", "tmainform.menuitem1.caption", "Numerische Ausgabe",
         "Numeric Out"},
        {&MenuInstAD, "PXANALOGDISP", "tmainform.menuitem_pxanalog.caption",
         "Analogeanzeige/-schieber", "Analog Display/Slider"},
        {&MenuInstAD, "PXBarGraph", "tmainform.menuitem_bargraph.caption", "Balkenanzeige",
         "Bar Display"},
        {&MenuInstChart, "PXTIMECHART", "tmainform.menuitem_pxtimechart.caption", "Zeitdiagramm",
         "Timechart"},
        {&MenuInstChart, "PXXYCHART", "tmainform.menuitem_pxxychart.caption", "XY-Diagramm",
         "XY-chart"},
        {&MenuInstText, "PXREMOTELABEL", "tmainform.menuitem_pxremotelabel.caption", "Fernanzeige",
         "Remote Label"},
        {&MenuInstText, "PXSTRINGSEND", "tmainform.menuitem_pxstringsend.caption", "Zeichenausgabe",
         "Text Out"},
        {&MenuInstSwitches, "PXBUTTON", "tmainform.menuitem_pxbutton.caption", "Taster", "Button"},
        {&MenuInstSwitches, "PXSWITCH", "tmainform.menuitem_pxswitch.caption", "Schaltleiste",
         "Switch"},
        {&MenuInstOpt, "PXLED", "tmainform.menuitem_pxled.caption", "LED-Anzeige",
         "LED Instrument"},
        {&MenuInstOpt, "PXPICTURE", "tmainform.menuitem_pxpicture.caption", "Bildanzeige",
         "Bildanzeige"},
        {&MenuInstExt, "PXINOUT", "tmainform.menuitem_pxinout.caption", "E/A-Kanal", "I/O-Channel"},
        {&MenuInstExt, "PXFILEREC", "tmainform.menuitem_pxfilerec.caption", "Dateirekorder",
         "File Recorder"},
    };
    // The six menus exist before any entry is added to them, and as children of the window they
    // are deleted with it.
    for (QMenu** menu : {&MenuInstAD, &MenuInstChart, &MenuInstText, &MenuInstSwitches,
                         &MenuInstOpt, &MenuInstExt})
        *menu = new QMenu(this);
    for (const TMenuEntry& entry : items) {
        QAction* action = (*entry.Menu)->addAction(QString());
        // setName points at a string literal, which lasts for the whole program, so the handler
        // can keep the pointer.
        const char* setName = entry.SetName;
        connect(action, &QAction::triggered, this, [this, setName] { AddInstrument(setName); });
        // Actions start without text. AddItems keeps each key and both wordings so the texts can
        // be set later.
        Ribbon->AddItems.push_back({action, entry.SetName, entry.Id, entry.German, entry.English});
    }
    const std::pair<TRibbonButton*, QMenu*> buttons[] = {
        {ButtonInstAD, MenuInstAD},     {ButtonInstChart, MenuInstChart},
        {ButtonInstText, MenuInstText}, {ButtonInstSwitches, MenuInstSwitches},
        {ButtonInstOpt, MenuInstOpt},   {ButtonInstExt, MenuInstExt},
    };
    for (const auto& [button, menu] : buttons) {
        TRibbonButton* b = button;
        QMenu* m = menu;
        // Each add button opens its own menu through OpenAddMenu.
        connect(b, &TRibbonButton::clicked, this, [this, b, m] { OpenAddMenu(b, m); });
    }
}
