// The ribbon's texts in the current language: tool tips, page tabs, button
// and group captions, help boxes and menus. Run at start-up and after every
// language switch; the layout follows the new caption widths.

#include "uMain.h"
#include "uMainRibbon.h"

#include "uikit/IconButton.h"
#include "uikit/uLangStrings.h"
#include "uikit/uRibbonButton.h"
#include "uikit/uTabBar.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>

// Sets every translatable ribbon text in a fixed order: tool tips, page tabs, button and check box
// captions page by page, the numbered group captions, help boxes and menus. It ends with the add
// menu and then LayoutPages, which must come last so the layout is computed from the captions just
// set.
void TMainForm::SetRibbonTexts()
{
    // Each PXText call gets a lookup key plus the German and the English text, so both languages
    // sit next to each other at the call site.
    IconButtonNeu->setToolTip(PXText("tmainform.iconbuttonneu.hint", "Neu", "New"));
    IconButtonOeffnen->setToolTip(PXText("tmainform.iconbuttonoeffnen.hint", "Öffnen", "Open"));
    IconButtonSaveAs->setToolTip(
        PXText("tmainform.iconbuttonsaveas.hint", "Speichern unter...", "Save as..."));
    IconButtonSave->setToolTip(PXText("tmainform.iconbuttonsave.hint", "Speichern", "Save"));
    IconButtonExtras->setToolTip(PXText("tmainform.iconbuttonextras.hint", "Extras", "Extras"));

    // The whole caption list is replaced at once; its five entries must stay in the order of the
    // pages they name (Run, Edit, Console, Terminal, Interface).
    PageTabBar->TabCaptions = QStringList{
        PXText("ulangstrings.stabrun", "Ausführen", "Run"),
        PXText("ulangstrings.stabedit", "Bearbeiten", "Edit"),
        PXText("ulangstrings.stabcons", "Konsole", "Console"),
        PXText("ulangstrings.stabterm", "Terminal", "Terminal"),
        PXText("ulangstrings.stabinterf", "Schnittstelle", "Interface"),
    };
    // Arrange runs only after the new list is assigned, so it works on the new captions; update
    // then repaints the bar.
    PageTabBar->Arrange();
    PageTabBar->update();

    // These three texts are looked up once and shared: the connect and disconnect texts by three
    // buttons each, the clear text by the console and the terminal clear buttons.
    const QString connectText = PXText("ulangstrings.sbuttonconnect", "Verbinden", "Connect");
    const QString disconnectText =
        PXText("ulangstrings.sbuttondisconnect", "Trennen", "Disconnect");
    const QString clearText =
        PXText("ulangstrings.sbuttonclear", "Anzeige Löschen", "Clear Screen");
    // The loop dereferences each of the three pointers, so all three buttons must exist before
    // this runs.
    for (TRibbonButton* b : {ButtonConnect, ButtonConnect2, ButtonConnect3})
        b->SetCaption(connectText);
    for (TRibbonButton* b : {ButtonDisconnect, ButtonDisconnect2, ButtonDisconnect3})
        b->SetCaption(disconnectText);
    ButtonValReset->SetCaption(
        PXText("ulangstrings.sbuttonvalreset", "Werte löschen", "Clear values"));
    // Both send buttons show the same word but use separate keys, so each can get its own
    // translation.
    ButtonSimulateRecv->SetCaption(PXText("tmainform.button4.caption", "Senden", "Send"));
    ButtonSimulateSend->SetCaption(PXText("tmainform.button5.caption", "Senden", "Send"));
    ButtonFullWindow->SetCaption(
        PXText("ulangstrings.sbuttonfullwindow", "Vollfenster", "Full window"));
    ButtonFullScreen->SetCaption(
        PXText("ulangstrings.sbuttonfullscreen", "Vollbild", "Full screen"));
    CheckBoxCompileState->setText(
        PXText("tmainform.checkboxcompilestate.caption", "Kompilierstatus", "Compile state"));
    CheckBoxReconnect->setText(
        PXText("tmainform.checkboxreconnect.caption", "Wiederverbinden", "Reconnect"));
    CheckBoxRunChannelList->setText(
        PXText("tmainform.checkboxrunchannellist.caption", "Kanalliste", "Channel list"));

    // ButtonDelete and BitBtnEntf share the German "Entfernen" but have their own keys and
    // different English texts ("Delete" and "Remove").
    ButtonDelete->SetCaption(PXText("ulangstrings.sbuttondelete", "Entfernen", "Delete"));
    ButtonInstAD->SetCaption(
        PXText("ulangstrings.sbuttoninstad", "Analog/Digital", "Analog/Digital"));
    ButtonInstChart->SetCaption(PXText("ulangstrings.sbuttoninstchart", "Diagramme", "Diagrams"));
    ButtonInstText->SetCaption(
        PXText("ulangstrings.sbuttoninsttext", "Textinstrumente", "Text instruments"));
    ButtonInstSwitches->SetCaption(
        PXText("ulangstrings.sbuttoninstswitches", "Schaltinstrumente", "Switching instr."));
    ButtonInstOpt->SetCaption(
        PXText("ulangstrings.sbuttoninstopt", "Optische Instr.", "Optical instr."));
    ButtonInstExt->SetCaption(
        PXText("ulangstrings.sbuttoninstext", "Erweiterte Instr.", "Extended instr."));
    ButtonKanalliste->SetCaption(
        PXText("ulangstrings.sbuttonkanalliste", "Kanalliste", "Channel list"));
    ButtonHintergrund->SetCaption(
        PXText("ulangstrings.sbuttonhintergrund", "Hintergrund", "Background"));

    CheckBoxConsActive->setText(
        PXText("tmainform.checkboxconsactive.caption", "Konsole aktiv", "Console active"));
    ButtonClear1->SetCaption(clearText);
    // The keys here ("bitbtn1", "button6") differ from the widget names; what is passed to PXText
    // is the key, so renaming the widget does not change which text it gets.
    ButtonConsFont->SetCaption(PXText("tmainform.bitbtn1.caption", "Schriftart", "Font"));
    ButtonConsFile->SetCaption(PXText("tmainform.button6.caption", "Datei...", "File..."));
    CheckBoxConsRec->setText(
        PXText("tmainform.checkboxconsrec.caption", "Dateiaufzeichnung", "File record"));
    CheckBoxTermActive->setText(
        PXText("tmainform.checkbox1.caption", "Terminal aktiv", "Terminal active"));
    ButtonClear->SetCaption(clearText);

    // Captions for the interface page's buttons follow.
    BitBtnEntf->SetCaption(PXText("ulangstrings.sbitbtnentf", "Entfernen", "Remove"));
    BitBtnCom->SetCaption(PXText("ulangstrings.sbitbtncom", "Serielle", "Serial Port"));
    BitBtnUDP->SetCaption(PXText("ulangstrings.sbitbtnudp", "UDP-Verbindung", "UDP Connection"));
    ButtonTest->SetCaption(
        PXText("ulangstrings.sbuttontest", "Verbindungstest", "Connection test"));

    // Group captions in page order, then the captions inside groups.
    const QString captions[] = {
        PXText("tmainform.label1.caption", "Schnittstelle", "Interface"),
        PXText("tmainform.label2.caption", "Instrumente", "Instruments"),
        PXText("tmainform.label3.caption", "Manuelle Befehle", "Manual Command"),
        PXText("tmainform.label4.caption", "Eingang", "Line-in"),
        PXText("tmainform.label5.caption", "Ausgang", "Line-out"),
        PXText("tmainform.label6.caption", "Anzeige", "View"),
        PXText("tmainform.label7.caption", "Ansicht", "Screen"),
        PXText("tmainform.label8.caption", "Bearbeiten", "Edit"),
        PXText("tmainform.label9.caption", "Instrumente Hinzufügen", "Add Instruments"),
        PXText("tmainform.label10.caption", "Hilfsmittel", "Tool"),
        PXText("tmainform.label11.caption", "Aktion", "Action"),
        PXText("tmainform.label12.caption", "Schnittstelle", "Interface"),
        PXText("tmainform.label13.caption", "Schriftart", "Font"),
        PXText("tmainform.label14.caption", "Optionen", "Options"),
        PXText("tmainform.label15.caption", "Hilfe", "Help"),
        PXText("tmainform.label16.caption", "Aktion", "Action"),
        PXText("tmainform.label17.caption", "Schnittstelle", "Interface"),
        PXText("tmainform.label18.caption", "Auswahl", "Selection"),
        PXText("tmainform.label19.caption", "Terminalschnittstelle:", "Terminal interface:"),
        PXText("tmainform.label20.caption", "Hilfe", "Help"),
        PXText("tmainform.label21.caption", "Bearbeiten", "Edit"),
        PXText("tmainform.label22.caption", "Schnittstelle Hinzufügen", "Add Interface"),
        PXText("tmainform.label23.caption", "Hilfsmittel", "Tool"),
        PXText("tmainform.label24.caption", "Hilfe", "Help"),
    };
    // captions has 24 entries, the size of Ribbon->Caption, and entry i goes to slot i. A new
    // caption therefore needs a matching slot there, in the same position as its label, or the
    // loop indexes past the array.
    for (size_t i = 0; i < std::size(captions); ++i)
        Ribbon->Caption[i]->setText(captions[i]);

    // The help texts spell out the channel syntax. In "#0F12,3;" the "#0" names channel 0 and the
    // console shows "12,3". The "\\n" in the source shows the user the two characters backslash
    // and n, which the console reads as a line break, as the help text itself describes.
    SetHelpText(
        MemoHelpCons,
        PXText(
            "ulangstrings.shelpcons",
            "Wenn aktiviert, zeigt die Konsole alle Werte und Zeichenketten an, die über Kanal 0 "
            "eingehen. Kanal 0 ist reserviert für die Konsole. Zeilenumbrüche werden mit \"\\n\" "
            "erzeugt. Bsp: \"#0F12,3;\" (=\"12,3\") oder \"#0SEins\\n;\" (=\"Eins\" mit Umbruch).",
            "When activated, the console shows all values and strings which are received over "
            "channel #0. Channel 0 is reserved for this purpose. Line breaks are forced with "
            "\"\\n\".\nE.g.: \"#0F12,3;\" (=\"12,3\") or \"#0SEins\\n;\" (=\"Eins\" with line "
            "break)\n"));
    // The German terminal help names the "Terminalschnittstelle" caption from the caption list
    // above, so the two texts should stay consistent.
    SetHelpText(
        MemoHelpTerm,
        PXText("ulangstrings.shelpterm",
               "Wenn aktiviert, zeigt das Terminal alle eingehenden Zeichen der in "
               "\"Terminalschnittstelle\" ausgewählten Schnittstelle an. Gültige Befehle dieser "
               "Schnittstelle werden im rechten Fenster aufgelistet. Das 'x' zeigt an, dass der "
               "Befehl "
               "an ein Instrument weitergeleitet wurde.",
               "When activated, the terminal shows all incoming characters of the selected "
               "interface.\nValid Commands of this interface are listed in the right window. A 'x' "
               "shows that the command was forwarded to an instrument.\n"));
    // The broadcast range #0 to #49 is only stated here as text for the user.
    SetHelpText(
        MemoHelpInterf,
        PXText(
            "ulangstrings.shelpinterf",
            "Es können mehrere Schnittstellen eingerichtet werden. Bei aktiviertem Kanalfilter "
            "werden nur Befehle mit Kanälen innerhalb der angegebenen Bereiche entgegengenommen "
            "(Eingang) und gesendet (Ausgang). Kanal #0 bis #49 sind Broadcast-Kanäle (nicht "
            "filterbar).",
            "Set up and connection of multiple interfaces is possible. If the channel filter is "
            "activated, commands for each port are only accepted (input) and submitted (output) in "
            "case the according channel is within the limits.\nChannel #0 to #49 are broadcast "
            "channels (cannot be filtered)\n"));

    // The language entry is a submenu, so it gets a title; the about entry is an action, so it
    // gets text.
    Ribbon->MenuLang->setTitle(PXText("tmainform.menuitem_lang.caption", "Sprache", "Language"));
    Ribbon->MenuAbout->setText(
        PXText("tmainform.menuitem_about.caption", "Über Plexato", "About Plexato"));
    // The add menu texts are set before LayoutPages, so every caption is in the new language by
    // the time the pages are laid out.
    SetAddMenuTexts();
    LayoutPages();
}

// Each TAddMenuItem carries its own key and both texts, so this loop needs no list of its own.
// With no items it does nothing, and each stored Action must be non-null because it is
// dereferenced.
void TMainForm::SetAddMenuTexts()
{
    for (const TAddMenuItem& item : Ribbon->AddItems)
        item.Action->setText(PXText(item.Id, item.German, item.English));
}
