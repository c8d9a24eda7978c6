/*
 * Tests every kind of row in the gadget listing by typing, clicking or running its dialog, then
 * checks both the value stored in the TGadget and the text or colour the row shows afterwards.
 * TRowFixture provides a host with one gadget already shown. The data-driven tests map a row key
 * to its edit control and a lambda that reads the matching gadget member after the input. Dialogs
 * are replaced through the editor's RunDialog hook, which changes the dialog and returns whether
 * it was accepted. Colours are compared both as stored TColor values and as pixels grabbed from
 * the painted swatches.
 */
#include "TestMain.h"

#include "GadgetFixture.h"

#include "persistence/uFileLoader.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

void Reveal(QWidget* control)
{
    // Stops at the nearest TEEBox and scrolls it to the control. If there is no such box, nothing
    // moves.
    for (QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
        if (auto* box = qobject_cast<TEEBox*>(w)) {
            box->ensureWidgetVisible(control);
            return;
        }
    }
}

// Unlike a plain keyClicks call, this always ends with Return, so the row stores its value at
// once.
void TypeInto(QLineEdit* edit, const QString& text)
{
    Reveal(edit);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

void Click(QWidget* control)
{
    Reveal(control);
    QTest::mouseClick(control, Qt::LeftButton, {},
                      QPoint(control->width() / 2, control->height() / 2));
}

// The colour a widget shows at its centre.
QColor CentreColor(QWidget* w)
{
    // grab() renders the widget into a pixmap, so the check reads the colour actually painted, not
    // only the colour that was set.
    return w->grab().toImage().pixelColor(w->width() / 2, w->height() / 2);
}

// A fresh panel with one gadget shown in it.
struct TRowFixture
{
    // Host is declared before Gadget and L, so it is already built when the initialiser list calls
    // NewGadget and binds L to its listing.
    TPanelHost Host;
    TGadget* Gadget;
    TGadgetListing& L;

    TRowFixture() : Gadget(Host.NewGadget()), L(Host.Listing)
    {
        // The font is set before ShowListing, so the font row opens showing "DejaVu Sans" and
        // "10".
        Gadget->Font.Name = "DejaVu Sans";
        Gadget->Font.Size = 10;
        Host.Editor.ShowListing(L.Main, Gadget);
    }
};

} // namespace

class TestPropertyRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textRows_data();
    void textRows();
    void intRows_data();
    void intRows();
    void realRows_data();
    void realRows();
    void colourField_data();
    void colourField();
    void colourDialog_data();
    void colourDialog();
    void fontFields_data();
    void fontFields();
    void fontDialogs();
    void fontConversion_data();
    void fontConversion();
    void checkBoxes_data();
    void checkBoxes();
    void checkBoxCaptionFits();
    void dropDown();
    void fileRows_data();
    void fileRows();
    void numberedFamily();
    void structureRows();
    void screenshots();
};

void TestPropertyRows::initTestCase()
{
    // Waits once for a host window to become active before any row test runs. The tests themselves
    // do not wait.
    TPanelHost host;
    QVERIFY(QTest::qWaitForWindowActive(host.Window.get()));
}

void TestPropertyRows::textRows_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("typed");
    QTest::newRow("name") << "name"
                          << "Tank 1";
    QTest::newRow("input formula with its show box") << "input"
                                                     << "#5+1";
    QTest::newRow("output formula with its show box") << "output"
                                                      << "#12";
    QTest::newRow("input formula") << "formula"
                                   << "max(#1;#2)";
    QTest::newRow("output formula") << "outformula"
                                    << "#13";
    QTest::newRow("text field") << "unit"
                                << "°C";
    // The formula text is stored as typed, even when it is incomplete.
    QTest::newRow("formula is not checked") << "formula"
                                            << "#5+";
    QTest::newRow("file name typed") << "file"
                                     << "log.txt";
    QTest::newRow("picture name typed") << "picture"
                                        << "bild.png";
}

void TestPropertyRows::textRows()
{
    QFETCH(QString, row);
    QFETCH(QString, typed);
    TRowFixture f;
    const std::map<QString, std::pair<QLineEdit*, std::function<QString()>>> rows{
        {"name",
         {f.L.Name->Edit,
          [&] {
              return f.Gadget->Name;
          }}},
        {"input",
         {f.L.Input->Edit,
          [&] {
              // The "input" and "formula" rows both write the same Formula string, and "output"
              // and "outformula" both write Output.
              return QString::fromStdString(f.Gadget->Formula);
          }}},
        {"output",
         {f.L.Output->Edit,
          [&] {
              return f.Gadget->Output;
          }}},
        {"formula",
         {f.L.Formula->Edit,
          [&] {
              return QString::fromStdString(f.Gadget->Formula);
          }}},
        {"outformula",
         {f.L.OutFormula->Edit,
          [&] {
              return f.Gadget->Output;
          }}},
        {"unit",
         {f.L.Unit->Edit,
          [&] {
              return f.Gadget->Unit;
          }}},
        {"file",
         {f.L.File->Edit,
          [&] {
              return f.Gadget->FileName;
          }}},
        {"picture",
         {f.L.Picture->Edit,
          [&] {
              return f.Gadget->PictureName;
          }}},
    };
    // Each getter captures the fixture by reference, so it reads the gadget after the typing has
    // happened.
    const auto& [edit, stored] = rows.at(row);
    TypeInto(edit, typed);
    QCOMPARE(stored(), typed);
    QCOMPARE(edit->text(), typed);
}

void TestPropertyRows::intRows_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    // Rejected input keeps the gadget's earlier value but leaves the typed text in the field. For
    // example, "12a" leaves x at 10 and shows "12a", and " 3" with a leading blank leaves decimals
    // at 2.
    QTest::newRow("position x rejected") << "x"
                                         << "12a" << 10 << "12a";
    QTest::newRow("position x negative") << "x"
                                         << "-5" << -5 << "-5";
    QTest::newRow("position y") << "y"
                                << "300" << 300 << "300";
    QTest::newRow("width above 9000 ignored, typed text stays") << "width"
                                                                << "9500" << 200 << "9500";
    QTest::newRow("height") << "height"
                            << "80" << 80 << "80";
    QTest::newRow("field") << "decimals"
                           << "3" << 3 << "3";
    QTest::newRow("field rejected") << "decimals"
                                    << "abc" << 2 << "abc";
    QTest::newRow("field blank rejected") << "decimals"
                                          << " 3" << 2 << " 3";
    // The field is reset from the stored value: 50 is typed, the setter keeps 20, and the field
    // then shows "20".
    QTest::newRow("field shows what the setter kept") << "framewidth"
                                                      << "50" << 20 << "20";
    QTest::newRow("double first") << "from"
                                  << "4" << 4 << "4";
    QTest::newRow("double second") << "to"
                                   << "-7" << -7 << "-7";
    QTest::newRow("double rejected") << "to"
                                     << "x" << 10 << "x";
}

void TestPropertyRows::intRows()
{
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(int, value);
    QFETCH(QString, shown);
    TRowFixture f;
    TGadget* g = f.Gadget;
    const std::map<QString, std::pair<QLineEdit*, std::function<int()>>> rows{
        {"x",
         {f.L.Position->Edit1,
          [&] {
              return g->x();
          }}},
        {"y",
         {f.L.Position->Edit2,
          [&] {
              return g->y();
          }}},
        {"width",
         {f.L.Size->Edit1,
          [&] {
              return g->width();
          }}},
        {"height",
         {f.L.Size->Edit2,
          [&] {
              return g->height();
          }}},
        {"decimals",
         {f.L.Decimals->Edit,
          [&] {
              return g->Decimals;
          }}},
        {"framewidth",
         {f.L.FrameWidth->Edit,
          [&] {
              return g->FrameWidth;
          }}},
        {"from",
         {f.L.Range->Edit1,
          [&] {
              return g->RangeFrom;
          }}},
        {"to",
         {f.L.Range->Edit2,
          [&] {
              return g->RangeTo;
          }}},
    };
    const auto& [edit, stored] = rows.at(row);
    TypeInto(edit, typed);
    QCOMPARE(stored(), value);
    QCOMPARE(edit->text(), shown);
}

void TestPropertyRows::realRows_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    // A decimal comma is accepted. Single fields and pairs show the stored value again ("1,5"
    // becomes "1.5"), and a rejected pair shows its old value "0". The span rows keep the text as
    // typed ("7,5").
    QTest::newRow("field, decimal comma") << "start"
                                          << "1,5" << 1.5 << "1.5";
    QTest::newRow("field, decimal point") << "start"
                                          << "1.5" << 1.5 << "1.5";
    QTest::newRow("field rejected keeps text") << "start"
                                               << "abc" << 0.0 << "abc";
    QTest::newRow("pair rejected shows value") << "low"
                                               << "abc" << 0.0 << "0";
    QTest::newRow("pair stores and shows") << "high"
                                           << "2,25" << 2.25 << "2.25";
    QTest::newRow("double keeps typed text") << "spanFrom"
                                             << "7,5" << 7.5 << "7,5";
    QTest::newRow("double rejected") << "spanTo"
                                     << "x" << 1.0 << "x";
}

void TestPropertyRows::realRows()
{
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(double, value);
    QFETCH(QString, shown);
    TRowFixture f;
    TGadget* g = f.Gadget;
    const std::map<QString, std::pair<QLineEdit*, std::function<double()>>> rows{
        {"start",
         {f.L.StartValue->Edit,
          [&] {
              return g->StartValue;
          }}},
        {"low",
         {f.L.Limits->Edit1,
          [&] {
              return g->Low;
          }}},
        {"high",
         {f.L.Limits->Edit2,
          [&] {
              return g->High;
          }}},
        {"spanFrom",
         {f.L.Span->Edit1,
          [&] {
              return g->SpanFrom;
          }}},
        {"spanTo",
         {f.L.Span->Edit2,
          [&] {
              return g->SpanTo;
          }}},
    };
    const auto& [edit, stored] = rows.at(row);
    TypeInto(edit, typed);
    QCOMPARE(stored(), value);
    QCOMPARE(edit->text(), shown);
}

void TestPropertyRows::colourField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<uint>("stored");
    // Colours are stored with red in the low byte: "$000000FF" becomes 0x0000FF. A text without
    // "$" or that is not a number is rejected, and the background stays 0xFFFFFF.
    QTest::newRow("pure red") << "$000000FF" << 0x0000FFu;
    QTest::newRow("short hex") << "$FF8000" << 0xFF8000u;
    QTest::newRow("without dollar rejected") << "FF" << 0xFFFFFFu;
    QTest::newRow("not a number") << "rot" << 0xFFFFFFu;
}

void TestPropertyRows::colourField()
{
    QFETCH(QString, typed);
    QFETCH(uint, stored);
    TRowFixture f;
    TypeInto(f.L.BackColor->Edit, typed);
    QCOMPARE(f.Gadget->BackColor, TColor(stored));
    QCOMPARE(f.L.BackColor->Swatch->Fill(), TColor(stored));
    // The field keeps the typed text even when it was rejected. The swatch is still painted from
    // the stored colour.
    QCOMPARE(f.L.BackColor->Edit->text(), typed);
    QCOMPARE(CentreColor(f.L.BackColor->Swatch), ToQColor(stored));
}

void TestPropertyRows::colourDialog_data()
{
    QTest::addColumn<bool>("viaArrow");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("swatch, confirmed") << false << true;
    QTest::newRow("arrow, confirmed") << true << true;
    QTest::newRow("swatch, cancelled") << false << false;
}

void TestPropertyRows::colourDialog()
{
    QFETCH(bool, viaArrow);
    QFETCH(bool, confirm);
    TRowFixture f;
    QColor offered;
    // The hook runs instead of showing the dialog. It ignores any dialog that is not a colour
    // dialog, selects green and then confirms or cancels.
    f.Host.Editor.RunDialog = [&](QDialog& d) {
        auto* cd = qobject_cast<QColorDialog*>(&d);
        if (!cd)
            return false;
        offered = cd->currentColor();
        cd->setCurrentColor(QColor(0, 255, 0));
        return confirm;
    };
    Click(viaArrow ? static_cast<QWidget*>(f.L.BackColor->Arrow) : f.L.BackColor->Swatch);
    // The dialog starts at the stored 0xFFFFFF. Confirming green (0,255,0) stores 0x00FF00, and
    // cancelling keeps white.
    QCOMPARE(offered, QColor(Qt::white)); // the dialog starts from the current colour
    const TColor expected = confirm ? 0x00FF00 : 0xFFFFFF;
    QCOMPARE(f.Gadget->BackColor, expected);
    QCOMPARE(f.L.BackColor->Edit->text(), confirm ? QString("$0000FF00") : QString("$00FFFFFF"));
    QCOMPARE(CentreColor(f.L.BackColor->Swatch), ToQColor(expected));
}

void TestPropertyRows::fontFields_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("storedSize");
    QTest::addColumn<QString>("shownSize");
    QTest::newRow("face and size") << "DejaVu Serif"
                                   << "12" << 12 << "12";
    // Size 0 is stored as 9 while the field still shows "0". The text "gross" is rejected, so the
    // size stays 10 and the field is set back to "10".
    QTest::newRow("size 0 becomes 9") << "DejaVu Serif"
                                      << "0" << 9 << "0";
    QTest::newRow("size not a number") << "DejaVu Serif"
                                       << "gross" << 10 << "10";
}

void TestPropertyRows::fontFields()
{
    QFETCH(QString, face);
    QFETCH(QString, size);
    QFETCH(int, storedSize);
    QFETCH(QString, shownSize);
    TRowFixture f;
    QCOMPARE(f.L.Font->FaceEdit->text(), QString("DejaVu Sans"));
    QCOMPARE(f.L.Font->SizeEdit->text(), QString("10"));
    Reveal(f.L.Font->FaceEdit);
    // The face is typed without Return. Moving the focus to the size field is what commits it.
    QTest::mouseClick(f.L.Font->FaceEdit, Qt::LeftButton);
    QTest::keyClick(f.L.Font->FaceEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.L.Font->FaceEdit, face);
    TypeInto(f.L.Font->SizeEdit, size); // leaving the face field stores once already
    QCOMPARE(QString::fromStdString(f.Gadget->Font.Name), face);
    QCOMPARE(f.Gadget->Font.Size, storedSize);
    QCOMPARE(f.L.Font->SizeEdit->text(), shownSize);
}

void TestPropertyRows::fontDialogs()
{
    TRowFixture f;
    // ShowListing runs again so that the swatch is painted from the new font colour.
    f.Gadget->Font.Color = EEDefaultFontColor;
    f.Host.Editor.ShowListing(f.L.Main, f.Gadget);
    // The platform's default font colour is drawn black.
    QCOMPARE(CentreColor(f.L.Font->Swatch), QColor(Qt::black));

    f.Host.Editor.RunDialog = [](QDialog& d) {
        auto* fd = qobject_cast<QFontDialog*>(&d);
        if (!fd)
            return false;
        QFont font(QStringLiteral("DejaVu Serif"), 14);
        font.setBold(true);
        fd->setCurrentFont(font);
        return true;
    };
    Click(f.L.Font->Arrow);
    QCOMPARE(QString::fromStdString(f.Gadget->Font.Name), QString("DejaVu Serif"));
    QCOMPARE(f.Gadget->Font.Size, 14);
    QVERIFY(f.Gadget->Font.Bold);
    QCOMPARE(f.L.Font->FaceEdit->text(), QString("DejaVu Serif"));
    QCOMPARE(f.L.Font->SizeEdit->text(), QString("14"));

    f.Host.Editor.RunDialog = [](QDialog& d) {
        auto* cd = qobject_cast<QColorDialog*>(&d);
        if (!cd)
            return false;
        cd->setCurrentColor(QColor(0, 0, 255));
        return true;
    };
    Click(f.L.Font->Swatch);
    // Blue (0,0,255) from the dialog is stored as 0xFF0000, with red in the low byte and blue in
    // the high byte.
    QCOMPARE(f.Gadget->Font.Color, TColor(0xFF0000));
    QVERIFY(f.Gadget->Font.Bold); // the colour keeps the font chosen before
    QCOMPARE(CentreColor(f.L.Font->Swatch), QColor(0, 0, 255));
}

void TestPropertyRows::fontConversion_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("styles"); // bold 1, italic 2, strike-out 4, underline 8
    QTest::addColumn<uint>("color");
    QTest::newRow("plain") << "DejaVu Serif" << 12 << 0 << 0x000000u;
    QTest::newRow("all styles") << "DejaVu Sans" << 8 << 15 << 0x0000FFu;
    // The colours with high bits set must survive the conversion unchanged, just like plain RGB
    // values.
    QTest::newRow("system colour") << "DejaVu Sans Mono" << 20 << 5 << 0x8000000Fu;
    QTest::newRow("default colour") << "DejaVu Sans" << 16 << 2 << 0x20000000u;
}

void TestPropertyRows::fontConversion()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(int, styles);
    QFETCH(uint, color);
    TFontSpec stored;
    stored.Name = name.toStdString();
    stored.Size = size;
    stored.Bold = styles & 1;
    stored.Italic = styles & 2;
    stored.StrikeOut = styles & 4;
    stored.Underline = styles & 8;
    stored.Color = color;
    const TFontAndColor font = FontFromStored(stored);
    QCOMPARE(font.Font.family(), name);
    QCOMPARE(font.Font.pointSize(), size);
    QCOMPARE(font.Font.underline(), bool(styles & 8));
    // Converting to a QFont and back must give back every field, so the two conversions invert
    // each other for these inputs.
    QVERIFY(SpecFromFont(font) == stored);
}

void TestPropertyRows::checkBoxes_data()
{
    QTest::addColumn<QString>("row");
    QTest::newRow("name shown") << "name";
    QTest::newRow("input shown") << "input";
    QTest::newRow("output shown") << "output";
    QTest::newRow("check box field") << "fixed";
}

void TestPropertyRows::checkBoxes()
{
    QFETCH(QString, row);
    TRowFixture f;
    TGadget* g = f.Gadget;
    const std::map<QString, std::pair<QCheckBox*, bool*>> rows{
        {"name", {f.L.Name->Check, &g->ShowName}},
        {"input", {f.L.Input->Check, &g->ShowFormula}},
        {"output", {f.L.Output->Check, &g->ShowOutput}},
        {"fixed", {f.L.Fixed->Check, &g->FixedDecimals}},
    };
    const auto& [check, flag] = rows.at(row);
    Reveal(check);
    // Two clicks toggle the flag on and then off, and each click stores the new state at once.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
    QVERIFY(*flag);
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
    QVERIFY(!*flag);
    // Reading the value back does not store anything.
    *flag = true;
    f.Host.Editor.RefreshValues();
    QVERIFY(check->isChecked());
}

// A check-box field is 60 pixels wide unless its caption needs more.
void TestPropertyRows::checkBoxCaptionFits()
{
    TRowFixture f;
    QCheckBox* bare = f.L.Fixed->Check;
    // The bare box sits at (145,9) and is 60 by 20. The captioned box starts at the same point and
    // grows to its size hint, while its right edge stays before 380.
    QCOMPARE(bare->geometry(), QRect(145, 9, 60, 20));
    QCheckBox* captioned = f.L.ExtraFixed->Check;
    QCOMPARE(captioned->text(), QString("csv-kompatibel"));
    QCOMPARE(captioned->pos(), QPoint(145, 9));
    QVERIFY(captioned->width() > 60);
    QVERIFY(captioned->width() >= captioned->sizeHint().width());
    QVERIFY(captioned->geometry().right() < 380);
}

void TestPropertyRows::dropDown()
{
    TRowFixture f;
    QCOMPARE(f.L.Mode->Box->count(), 3);
    QCOMPARE(f.L.Mode->Box->currentIndex(), 0);
    Reveal(f.L.Mode->Box);
    f.L.Mode->Box->setFocus();
    // With the focus on the box, Down moves the selection from index 0 to 1 and stores Mode 1
    // right away.
    QTest::keyClick(f.L.Mode->Box, Qt::Key_Down);
    QCOMPARE(f.Gadget->Mode, 1);

    f.Gadget->Mode = 2;
    f.Host.Editor.RefreshValues();
    QCOMPARE(f.L.Mode->Box->currentIndex(), 2);
    QCOMPARE(f.Gadget->Mode, 2);
    f.Gadget->Mode = 7; // out of range: nothing selected, nothing stored
    f.Host.Editor.RefreshValues();
    QCOMPARE(f.L.Mode->Box->currentIndex(), -1);
    QCOMPARE(f.Gadget->Mode, 7);
}

void TestPropertyRows::fileRows_data()
{
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("inProject");
    QTest::newRow("file in the project directory") << false << true;
    QTest::newRow("file elsewhere") << false << false;
    QTest::newRow("picture in the project directory") << true << true;
    QTest::newRow("picture elsewhere") << true << false;
}

void TestPropertyRows::fileRows()
{
    QFETCH(bool, picture);
    QFETCH(bool, inProject);
    QTemporaryDir project;
    QTemporaryDir other;
    QVERIFY(project.isValid() && other.isValid());
    const QString dir = inProject ? project.path() : other.path();
    const QString chosen = dir + "/bild.png";
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // ProjectDir is shared state of the file loader, set here with a trailing slash. A file chosen
    // inside it is stored as the bare name "bild.png", and any other file is stored with its full
    // path.
    TFileLoad::Main().ProjectDir = (project.path() + "/").toStdString();

    TRowFixture f;
    QString startDir;
    QString title;
    f.Host.Editor.RunDialog = [&](QDialog& d) {
        auto* fd = qobject_cast<QFileDialog*>(&d);
        if (!fd)
            return false;
        startDir = fd->directory().absolutePath();
        title = fd->windowTitle();
        fd->selectFile(chosen);
        return true;
    };
    TEEEDateiauswahl* row = picture ? f.L.Picture : f.L.File;
    Click(row->Arrow);
    // Cleared right after the click, so no later test sees this temporary project directory.
    TFileLoad::Main().ProjectDir.clear();

    const QString expected = inProject ? QString("bild.png") : chosen;
    QCOMPARE(picture ? f.Gadget->PictureName : f.Gadget->FileName, expected);
    QCOMPARE(row->Edit->text(), expected);
    // In all four cases the dialog opens in the project directory, including when the file is
    // picked from elsewhere.
    QCOMPARE(startDir, QDir(project.path()).absolutePath());
    QCOMPARE(title, picture ? QString("Bilddatei auswählen") : QString("Dateiname"));
    // The picture row uses the shared dialog, which only accepts existing files.
    if (picture)
        QCOMPARE(TEEEBildDatei::SharedDialog()->fileMode(), QFileDialog::ExistingFile);
}

void TestPropertyRows::numberedFamily()
{
    TRowFixture f;
    TGadget* g = f.Gadget;
    g->CurveColors = {0, 0x111111, 0x222222, 0x333333};
    g->CurveLabels[1] = "eins";
    f.Host.Editor.ShowListing(f.L.Main, g);
    QCOMPARE(CentreColor(f.L.Curves[2]->Swatch), ToQColor(0x222222));

    // Typing into the row for curve 2 changes only slot 2. Slots 1 and 3 stay empty.
    TypeInto(f.L.Curves[2]->Edit, "#2*10");
    QCOMPARE(g->Curves[2], QString("#2*10"));
    QCOMPARE(g->Curves[1], QString());
    QCOMPARE(g->Curves[3], QString());

    f.Host.Editor.RunDialog = [](QDialog& d) {
        auto* cd = qobject_cast<QColorDialog*>(&d);
        cd->setCurrentColor(QColor(255, 0, 0));
        return true;
    };
    // Red (255,0,0) from the dialog is stored as 0x0000FF in slot 3 only.
    Click(f.L.Curves[3]->Swatch);
    QCOMPARE(g->CurveColors[3], TColor(0x0000FF));
    QCOMPARE(g->CurveColors[2], TColor(0x222222));

    // The curve page edits the curve whose row opened it.
    Click(f.L.Curves[3]->Arrow);
    QCOMPARE(f.L.CurveTitle->Caption->text(), QString("Kurve 3"));
    QCOMPARE(f.L.CurveColor->Edit->text(), QString("$000000FF"));
    TypeInto(f.L.CurveLabel->Edit, "drei");
    QCOMPARE(g->CurveLabels[3], QString("drei"));
    TypeInto(f.L.CurveColor->Edit, "$00ABCDEF");
    QCOMPARE(g->CurveColors[3], TColor(0xABCDEF));

    // After going back, opening curve 1 shows curve 1's own title, label and colour, not curve 3's
    // values.
    Click(f.Host.Editor.BackButton);
    Click(f.L.Curves[1]->Arrow);
    QCOMPARE(f.L.CurveTitle->Caption->text(), QString("Kurve 1"));
    QCOMPARE(f.L.CurveLabel->Edit->text(), QString("eins"));
    QCOMPARE(f.L.CurveColor->Edit->text(), QString("$00111111"));
}

void TestPropertyRows::structureRows()
{
    TRowFixture f;
    QVERIFY(!f.L.Description->isEnabled());
    QCOMPARE(f.L.Description->Text->toPlainText(),
             QString("Zeigt einen Testwert an.\nBsp: Eingang \"#5+1\"."));
    QVERIFY(f.L.Description->Text->isReadOnly());
    QVERIFY(f.L.Title->Caption->font().bold());
    // Input rows and output rows have different background colours. The painted pixel at (3,3) of
    // the formula rows is checked against the same colours.
    QCOMPARE(f.L.Input->palette().color(QPalette::Window), QColor(220, 237, 254));
    QCOMPARE(f.L.Output->palette().color(QPalette::Window), QColor(223, 254, 220));
    QCOMPARE(f.L.Formula->grab().toImage().pixelColor(3, 3), QColor(220, 237, 254));
    QCOMPARE(f.L.OutFormula->grab().toImage().pixelColor(3, 3), QColor(223, 254, 220));
    // The separator line is drawn in silver across the row.
    const QImage line = f.L.Line->grab().toImage();
    // Silver is drawn at x=100, while x=5 still shows the background, so the line does not start
    // at the row's left edge.
    QCOMPARE(line.pixelColor(100, 0), QColor(192, 192, 192));
    QCOMPARE(line.pixelColor(5, 0), QColor(240, 240, 240));
}

void TestPropertyRows::screenshots()
{
    TRowFixture f;
    TGadget* g = f.Gadget;
    g->Name = "Kessel";
    g->Formula = "#5+1";
    g->Unit = "bar";
    g->Curves[1] = "#1";
    g->CurveColors = {0, 0x0000FF, 0x00A000, 0xC00000};
    g->FileName = "log.txt";
    f.Host.Editor.ShowListing(f.L.Main, g);
    QCoreApplication::processEvents(); // the scroll bar appears on a queued call
    // The images go into a "shots" folder under the build directory. mkpath succeeds even when the
    // folder already exists.
    const QString dir = QString(PLEXATO_BINARY_DIR) + "/shots";
    QVERIFY(QDir().mkpath(dir));
    // Grabs the whole content widget, not only the visible viewport, so rows outside the scroll
    // view also appear in the image.
    const QImage all = f.L.Main->Box->Content()->grab().toImage();
    QVERIFY(all.save(dir + "/properties_listing.png"));
    QVERIFY(f.Host.Form->grab().save(dir + "/properties_panel.png"));
    // The third image shows the panel with the curve sub-listing open for curve 1.
    Click(f.L.Curves[1]->Arrow);
    QVERIFY(f.Host.Form->grab().save(dir + "/properties_sublisting.png"));
}

PLEXATO_TEST_CLASS(TestPropertyRows)
#include "tst_uPropertyRows.moc"
