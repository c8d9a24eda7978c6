#pragma once

// The interface page: one box per port on the left, and on the right the
// settings of the selected port (serial line with the devices found, or UDP
// addresses; both with the channel filter).
//
// The page gives every port its box: while it exists it is the box maker of
// both port kinds and receives the port list's remove-all notices. Ports are
// edited, added and removed only while the system is disconnected; the main
// window tells the page how to ask (SetConnectedQuery). A running connection
// test counts as connected here, because it walks the port list while it lets
// the user interface process events.
//
// The main window drives the page with:
//   PageShown()        when the Interface page is entered,
//   DeleteMarked()     for the ribbon's remove command,
//   RebuildPortBoxes() after it changed the port list without the page,
//   LangUpdate()       after a language switch;
// and listens to PortsChanged (a port was removed here) and MarkChanged
// (whether a box is marked, to enable the remove command).

#include "portpage/uPortBox.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class TFramePanel;

class TInterfaceSheet : public QWidget
{
    Q_OBJECT

public:
    explicit TInterfaceSheet(QWidget* owner = nullptr);
    ~TInterfaceSheet() override;

    // The page that currently makes the port boxes; null when there is none.
    static TInterfaceSheet* Instance();

    // Whether the system is connected; without a query it never is.
    void SetConnectedQuery(std::function<bool()> query);
    // Connected, or a connection test walks the port list.
    bool PortsLocked() const;

    // The serial devices present, one line each; TBlockSerial::GetDeviceLines
    // unless replaced.
    std::function<std::vector<std::string>()> DeviceLister;

    // --- Operations for the main window ---
    // Entering the page: no box marked, settings hidden, every box refreshed,
    // device list read again.
    void PageShown();
    // Removes the marked box's port (and with it the box). False while
    // connected or when no box is marked.
    bool DeleteMarked();
    // Gives every port of the port list a box, drops boxes of ports that are
    // gone, and lays them out in port-list order.
    void RebuildPortBoxes();
    void LangUpdate();
    void Init() {}

    // --- Handlers ---
    void BackgroundClick();
    void BoxClick(TPortBox* box);
    void CheckBoxFilterChange(QCheckBox* box);
    void EditEnter(QLineEdit* edit);
    // Whether the key is kept; false discards it.
    bool EditKeyPress(QKeyEvent* event) const;
    void EditEditingDone(QLineEdit* edit);
    void EditExit(QLineEdit* edit);
    void ComboBoxEditingDone();
    void ComPortSettingUpdate();
    void ParamsUDPPortEditingDone();
    void UDPSettingUpdate();
    void UpdatePorts();
    void ButtonRefreshClick() { UpdatePorts(); }
    void PanelCOMResize();

    // Box layout and refresh of the whole family.
    void LayoutBoxes();
    void RefreshAll();

    // Controls that carry behaviour.
    QScrollArea* ScrollBoxPB = nullptr;
    QWidget* BoxArea = nullptr; // the scrolled content: boxes and Frame
    QWidget* Frame = nullptr;   // the outline around the boxes
    QStackedWidget* Notebook1 = nullptr;
    QWidget* PageComPort = nullptr;
    QWidget* PageUDPPort = nullptr;
    TFramePanel* PanelCOM = nullptr;
    TFramePanel* PanelCOMList = nullptr;
    TFramePanel* PanelUDP = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* ButtonRefresh = nullptr;
    QComboBox* ComboBoxPort = nullptr;
    QComboBox* ComboBoxBaudrate = nullptr;
    QComboBox* ComboBoxDatenbit = nullptr;
    QComboBox* ComboBoxParity = nullptr;
    QComboBox* ComboBoxStoppbit = nullptr;
    QCheckBox* CheckBoxComFilter = nullptr;
    QCheckBox* CheckBoxUDPFilter = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit8 = nullptr;
    QLineEdit* EditComA = nullptr;
    QLineEdit* EditComB = nullptr;
    QLineEdit* EditUDPA = nullptr;
    QLineEdit* EditUDPB = nullptr;
    QComboBox* ComboBoxUDPLocalIP = nullptr;
    QLineEdit* EditUDPLocalPort = nullptr;
    QComboBox* ComboBoxUDPClientIP = nullptr;
    QLineEdit* EditUDPClientPort = nullptr;

    static constexpr int FilterOpenHeight = 344;
    static constexpr int FilterClosedHeight = 270;
    static constexpr int SettingsWidth = 250;
    static constexpr int DeviceListWidth = 200;
    static constexpr int DeviceListLimit = 100;

signals:
    // A port was removed through the page (the terminal port choice changes).
    void PortsChanged();
    // A box was marked or the mark was dropped.
    void MarkChanged(bool marked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildBoxArea();
    void BuildSerialPage();
    void BuildUDPPage();
    // The channel filter rows shared by both settings panels.
    void BuildFilterRows(QWidget* panel, QCheckBox*& check, QLineEdit*& fixedLow,
                         QLineEdit*& fixedHigh, QLineEdit*& low, QLineEdit*& high, int firstLabel,
                         QList<QWidget*>& rangeRows);
    void SetTexts();
    void FillParityItems();
    void InstallPortHooks();
    void RemovePortHooks();
    void AddBox(TPXPort& port);
    void RemoveBox(TPXPort& port);
    void ForgetMarks();
    void ShowSettingsPage(int kind);
    void LayoutNotebook();
    bool IsBoundEdit(const QObject* object) const;
    // The selected port when its settings may be edited now, else null.
    TPXPort* EditablePort() const;

    std::function<bool()> ConnectedQuery;
    // The range rows under each filter check box: shown only while it is
    // ticked, so that no hidden edit can take the focus.
    QList<QWidget*> ComRangeRows;
    QList<QWidget*> UDPRangeRows;
    QList<QLabel*> Labels; // captions, by their number in the text catalogue
};
