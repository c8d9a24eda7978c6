/*
 * Checks that switching the main window's language at run time relabels what a user can read and
 * keeps the window's state. VisibleTexts takes a snapshot of every readable text, keyed by object
 * class, address and property, so that two snapshots taken around a SetLanguage call can be
 * compared key by key. LanguageItems collects the entries of the extras menu's submenus. All slots
 * share one main form, started once in initTestCase. Because cleanup sets German after every test
 * function and data row, each test starts in German and may leave any language behind.
 */
#include "MainFormKit.h"
#include "TestMain.h"
#include "WidgetTestKit.h"

#include "instruments/uPXControls.h"
#include "models/uProjectModel.h"
#include "persistence/uFileHandling.h"
#include "properties/uPropertyEditor.h"
#include "properties/uPropertyRows.h"
#include "sheets/uSheet.h"
#include "shell/uLangUpdate.h"
#include "shell/uMain.h"
#include "shell/uStatusMark.h"
#include "uikit/uLangStrings.h"
#include "uikit/uRibbonButton.h"
#include "uikit/uTabBar.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

namespace {

// Every text of the window a user can read, keyed by where it stands.
// The toolkit's own file dialog (the picture rows share one) speaks the
// toolkit's language, not the catalogues'.
bool InFileDialog(const QObject* o)
{
    // Walks up the parent chain, so a widget or action nested at any depth inside a file dialog is
    // excluded. Reaching an object with no parent ends the walk with false.
    for (; o; o = o->parent())
        if (qobject_cast<const QFileDialog*>(o))
            return true;
    return false;
}

std::map<QString, QString> VisibleTexts(TMainForm& form)
{
    std::map<QString, QString> texts;
    // A key holds the class name, the object's address in hex and the property, e.g.
    // "QLabel@1a2b:text". The address keeps two objects of one class apart.
    // englishAndBackRestoresGerman needs the same keys to reappear after a switch, so it passes
    // only if the objects are kept rather than rebuilt.
    const auto key = [](const QObject* o, const char* what) {
        return QStringLiteral("%1@%2:%3")
            .arg(QLatin1String(o->metaObject()->className()))
            .arg(quintptr(o), 0, 16)
            .arg(QLatin1String(what));
    };
    // findChildren searches the whole tree, so hidden widgets count too. The else-if chain takes
    // at most one text per widget, and a plain text edit counts only when it is read-only, so a
    // user's own input is left out.
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (InFileDialog(w))
            continue;
        // A tool tip has its own key, so one widget can add both a tip and a text.
        if (!w->toolTip().isEmpty())
            texts[key(w, "tip")] = w->toolTip();
        if (auto* l = qobject_cast<QLabel*>(w))
            texts[key(w, "text")] = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            texts[key(w, "text")] = b->text();
        else if (auto* r = qobject_cast<TRibbonButton*>(w))
            texts[key(w, "caption")] = r->Caption();
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w); m && m->isReadOnly())
            texts[key(w, "text")] = m->toPlainText();
        else if (auto* menu = qobject_cast<QMenu*>(w))
            texts[key(w, "title")] = menu->title();
    }
    // Tab captions belong to the tab bar's elements rather than to widgets, so they are read from
    // there and keyed by each element object.
    for (TTabElement* tab : form.PageTabBar->Tabs)
        texts[key(tab, "caption")] = tab->Caption;
    // Actions are not widgets, so menu and context menu items need a second pass. Separators carry
    // no text to compare.
    for (QAction* a : form.findChildren<QAction*>())
        if (!a->isSeparator() && !InFileDialog(a))
            texts[key(a, "text")] = a->text();
    // The status field is added under one fixed key instead of an address key.
    texts[QStringLiteral("status")] = form.StatusShape->Text();
    return texts;
}

// Gathers the items of every submenu reachable from the extras menu's actions, in menu order; an
// action without a submenu adds nothing. The tests expect the language names found here to stay
// the same in every language.
QStringList LanguageItems(TMainForm& form)
{
    QStringList out;
    for (QAction* a : form.MenuExtras->actions())
        if (QMenu* sub = a->menu())
            for (QAction* item : sub->actions())
                out << item->text();
    return out;
}

using PlexatoTest::HasChinese;

} // namespace

class TestLangUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void englishAndBackRestoresGerman();
    void chineseRelabelsTheRibbon();
    void nothingStaysGermanInChinese();
    void languageMenuItems_data();
    void languageMenuItems();
    void switchClosesThePanel_data();
    void switchClosesThePanel();
    void titleKeepsTheProjectName_data();
    void titleKeepsTheProjectName();
    void unknownCodeIsGerman();

private:
    // The one form shared by every slot. It is made in initTestCase and destroyed in
    // cleanupTestCase.
    std::unique_ptr<TMainForm> Form;
};

void TestLangUpdate::initTestCase()
{
    // If StartMainForm fails here, QtTest runs none of the test functions.
    QVERIFY(StartMainForm(Form));
}

void TestLangUpdate::cleanup()
{
    // Runs after every test function and every data row, so the German expectations of the next
    // test hold.
    Form->SetLanguage("de");
}

void TestLangUpdate::cleanupTestCase()
{
    Form.reset();
}

void TestLangUpdate::englishAndBackRestoresGerman()
{
    // Every page once, so that pages built on first show exist.
    for (int page : {PageRun, PageConsole, PageTerminal, PageInterface, PageEdit})
        Form->ShowPage(page);
    // German snapshot, taken after every page has been shown once.
    const std::map<QString, QString> german = VisibleTexts(*Form);
    Form->SetLanguage("en");
    const std::map<QString, QString> english = VisibleTexts(*Form);
    QCOMPARE(Form->PageTabBar->Tabs[PageRun]->Caption, QString("Run"));
    // Counts the keys found in both snapshots whose text differs; a key found in only one snapshot
    // is ignored. More than 80 changes shows that the switch reached most of the window, not just
    // a few widgets.
    int changed = 0;
    for (const auto& [where, text] : german)
        changed += english.count(where) && english.at(where) != text;
    QVERIFY2(changed > 80, qPrintable(QString::number(changed)));

    // After switching back, every German key must exist again with exactly its old text. A missing
    // key also fails, and the message names the place and the text.
    Form->SetLanguage("de");
    const std::map<QString, QString> back = VisibleTexts(*Form);
    for (const auto& [where, text] : german)
        QVERIFY2(back.count(where) && back.at(where) == text,
                 qPrintable(where + QLatin1String(": ") + text));
}

void TestLangUpdate::chineseRelabelsTheRibbon()
{
    Form->SetLanguage("zh");
    for (TTabElement* tab : Form->PageTabBar->Tabs)
        QVERIFY2(HasChinese(tab->Caption), qPrintable(tab->Caption));
    // Buttons with an empty caption are skipped; every other ribbon caption must contain Chinese.
    for (TRibbonButton* b : Form->findChildren<TRibbonButton*>())
        if (!b->Caption().isEmpty())
            QVERIFY2(HasChinese(b->Caption()), qPrintable(b->Caption()));
    // A help box takes its text when its page is first shown.
    const int page = Form->ActivePage();
    // Shows the three pages that have help boxes and then returns to the page that was active
    // before.
    for (int shown : {PageConsole, PageTerminal, PageInterface})
        Form->ShowPage(shown);
    Form->ShowPage(page);
    for (QPlainTextEdit* help : {Form->MemoHelpCons, Form->MemoHelpTerm, Form->MemoHelpInterf})
        QVERIFY(HasChinese(help->toPlainText()));
    QVERIFY(HasChinese(Form->StatusShape->Text()));
    // The add menus and the run window's context menus follow as well.
    for (QAction* a : Form->findChildren<QAction*>())
        if (!a->isSeparator() && !a->text().isEmpty() && !InFileDialog(a) &&
            !LanguageItems(*Form).contains(a->text()))
            QVERIFY2(HasChinese(a->text()), qPrintable(a->text()));
}

void TestLangUpdate::nothingStaysGermanInChinese()
{
    for (int page : {PageRun, PageConsole, PageTerminal, PageInterface, PageEdit})
        Form->ShowPage(page);
    Form->SetLanguage("zh");
    // Names, axis letters and device names stay as they are.
    static const QStringList names = {"Deutsch", "English", "Min", "Max", "X", "Y"};
    // Matches runs of ASCII letters only, so digits, punctuation and umlauts split words. For
    // example, "Ausführen" yields "Ausf" and "hren".
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
    static const QRegularExpression device(QStringLiteral("^(COM|tty|dev$)"));
    QStringList german;
    // A text containing any Chinese counts as translated. Otherwise the first Latin word that is
    // neither an allowed name nor device-like marks the whole text, so each place is listed at
    // most once. "Min 0" passes; a text containing "Eingang" would be listed.
    for (const auto& [where, text] : VisibleTexts(*Form)) {
        if (HasChinese(text))
            continue;
        for (const auto& m : word.globalMatch(text)) {
            if (!names.contains(m.captured()) && !device.match(m.captured()).hasMatch()) {
                german << where + QLatin1String(": ") + text;
                break;
            }
        }
    }
    // All offending places are joined one per line into the failure message.
    QVERIFY2(german.isEmpty(), qPrintable(german.join(QLatin1Char('\n'))));
}

// Each row pairs a language code with the text that the language entry of the extras menu must
// show in that language.
void TestLangUpdate::languageMenuItems_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("menu");
    QTest::newRow("de") << "de"
                        << "Sprache";
    QTest::newRow("en") << "en"
                        << "Language";
    QTest::newRow("zh") << "zh" << QString::fromUtf8("语言");
}

void TestLangUpdate::languageMenuItems()
{
    QFETCH(QString, code);
    QFETCH(QString, menu);
    // The switch goes through the menu item, as the user makes it.
    const QStringList items = {"Deutsch", "English", QString::fromUtf8("中文")};
    // The first action of the extras menu is the language entry, and its submenu holds the
    // choices.
    QMenu* languages = Form->MenuExtras->actions().front()->menu();
    QVERIFY(languages);
    // The code is mapped to the item's name and then to its index in items, which assumes the
    // submenu lists the languages in that order. For "de", action 0 is triggered.
    languages->actions()
        .at(items.indexOf(code == "de"   ? "Deutsch"
                          : code == "en" ? "English"
                                         : QString::fromUtf8("中文")))
        ->trigger();
    QCOMPARE(Form->MenuExtras->actions().front()->text(), menu);
    // The language names themselves must read the same whatever language is active.
    QCOMPARE(LanguageItems(*Form), items);
}

void TestLangUpdate::switchClosesThePanel_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    const struct
    {
        const char* Kind;
        const char* English;
        const char* Chinese;
    } kinds[] = {
        {"PXNumericDisp", "Numeric Display", "数值显示"},
        {"PXLed", "LED Instrument", "LED 指示灯"},
        {"PXButton", "Button", "按钮"},
        {"PXSwitch", "Switch panel", "开关栏"},
        {"PXBarGraph", "Bar Display", "条形显示"},
        {"PXPicture", "Picture", "图片显示"},
    };
    // Six kinds with an English row and a Chinese row each give twelve rows, named like "PXLed
    // en".
    for (const auto& k : kinds) {
        QTest::addRow("%s en", k.Kind) << k.Kind << "en" << k.English;
        QTest::addRow("%s zh", k.Kind) << k.Kind << "zh" << QString::fromUtf8(k.Chinese);
    }
}

void TestLangUpdate::switchClosesThePanel()
{
    QFETCH(QString, kind);
    QFETCH(QString, code);
    QFETCH(QString, title);
    Form->ShowPage(PageEdit);
    TSheet* sheet = CurrentSheet();
    QVERIFY(sheet);
    // NewInstrument creates the model on the project, and ViewOf returns its widget.
    TPXElement* e = ViewOf(MainProject().NewInstrument(kind.toStdString()));
    QVERIFY(e);
    // The guard closes the panel and clears the sheet on every exit. That includes a failed
    // QVERIFY or QCOMPARE, which returns from the function early.
    const auto clear = qScopeGuard([&] {
        Form->PropertyPanel().ClosePanel();
        sheet->ClearInstruments();
    });
    TPropertyEditor& panel = Form->PropertyPanel();
    panel.ShowListing(e->GetListing(panel), e);
    QVERIFY(panel.PanelShown());

    // A switch must close the open panel. Reopening it then shows the rows in the new language.
    Form->SetLanguage(code);
    QVERIFY(!panel.PanelShown());
    panel.ShowListing(e->GetListing(panel), e);
    // The first row of the listing is expected to be the title row, whose caption holds the kind's
    // name.
    auto* row = qobject_cast<TEEETitel*>(panel.ShownListing->Rows.front());
    QVERIFY(row);
    QCOMPARE(row->Caption->text(), title);
}

void TestLangUpdate::titleKeepsTheProjectName_data()
{
    QTest::addColumn<QString>("code");
    for (const char* code : {"en", "zh", "de"})
        QTest::newRow(code) << QString(code);
}

// Loads a copy of the demo project named tank.plex, so the window title starts with "tank". The
// title must keep that prefix after a language switch.
void TestLangUpdate::titleKeepsTheProjectName()
{
    QFETCH(QString, code);
    // QTemporaryDir deletes the directory and the copy when it goes out of scope, so every row
    // gets a fresh target that QFile::copy can write.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath("tank.plex");
    QVERIFY(QFile::copy(QStringLiteral(PLEXATO_SOURCE_DIR "/resources/demo/demo.plex"), file));
    QVERIFY(Form->FileHandling().Load(file));
    Form->FileHandling().FinishLoad();
    QVERIFY(Form->windowTitle().startsWith("tank"));
    Form->SetLanguage(code);
    QVERIFY2(Form->windowTitle().startsWith("tank"), qPrintable(Form->windowTitle()));
}

void TestLangUpdate::unknownCodeIsGerman()
{
    // English is set first, so German captions afterwards can only come from the fallback for the
    // unknown code.
    Form->SetLanguage("en");
    Form->SetLanguage("xx");
    QCOMPARE(TLangTexts::Current(), TLangCode::De);
    QCOMPARE(Form->PageTabBar->Tabs[PageRun]->Caption, QString::fromUtf8("Ausführen"));
    // The unknown code loads an empty catalogue, while the Chinese catalogue has entries.
    QVERIFY(TLanguage::LoadCatalogue("xx").IsEmpty());
    QVERIFY(!TLanguage::LoadCatalogue("zh").IsEmpty());
}

PLEXATO_TEST_CLASS(TestLangUpdate)
#include "tst_uLangUpdate.moc"
