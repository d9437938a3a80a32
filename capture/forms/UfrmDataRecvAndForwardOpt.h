#pragma once
// TfrmDataRecvAndForwardOpt ("数据接收及转发设置"): the receive style and every capture channel setting in
// one modal window. The tab of the chosen receive channel is shown with the data save page and the two
// forwarding pages; each page is made when its tab is first shown. "确认" takes every page made into its
// record, checks the records against each other (a receive and forward serial port on one device, a TCP
// forward to this program's own TCP server), and only when all pass saves the style and every page;
// "取消" saves nothing. ShowDataRecvAndForwardOpt restarts the capture chain after "确认".
#include <QDialog>
#include <QPointer>
#include <array>
#include <memory>

namespace Ui {
class TfrmDataRecvAndForwardOpt;
}
class QTabWidget;
class TqvCaptureOptPage;
class TfrmPbxRS232Opt;
class TfrmForwardSerialComOpt;
class TfrmTcpServerRecvOpt;
class TfrmTcpClientRecvOpt;
class TfrmTcpClientFwdOpt;
class TfrmLptOpt;
class TfrmDataSaveOpt;
class TfrmPbxHdFileOpt;

class TfrmDataRecvAndForwardOpt : public QDialog {
    Q_OBJECT
public:
    // The tabs in their order.
    enum TTab {
        tabRS232,
        tabLpt,
        tabTcpServer,
        tabTcpClient,
        tabPbxFile,
        tabDataSave,
        tabForwardSerial,
        tabTcpForward
    };
    static constexpr int kTabCount = 8;

    explicit TfrmDataRecvAndForwardOpt(QWidget *parent = nullptr);
    ~TfrmDataRecvAndForwardOpt() override;

    // Shows the tab of the selected style (the others of the five receive tabs hidden) and activates it.
    void ShowRecvStylePage();

private:
    // "确认".
    void BtnOkClick();
    // The page of a tab, made when missing.
    TqvCaptureOptPage *Page(TTab tab);
    // The page of a tab when it was made, else null.
    TqvCaptureOptPage *PageIfMade(TTab tab) const;
    QTabWidget *PageControl() const;

    void ShowTab(int index);
    std::unique_ptr<Ui::TfrmDataRecvAndForwardOpt> ui;
    std::array<QPointer<TqvCaptureOptPage>, kTabCount> m_pages;
};

// Shows the window modally; after "确认" stops and starts the capture chain. True when it was confirmed.
bool ShowDataRecvAndForwardOpt(QWidget *owner);
