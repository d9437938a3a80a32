#pragma once
// The About box: its own page with version, creation time, web site and e-mail, or the reseller's page
// when a reseller company name is set (TfrmOemSet edits the reseller's details).
#include "core/Uqvoemmgr.h"

#include <QDialog>

class QLabel;
class QTabWidget;
class QTableWidget;
class QColor;
class QFrame;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *owner = nullptr);
    ~TfrmAbout() override;

    enum { RowVersion = 0, RowCreateTime, RowWebSite, RowEmail, RowLast, RowCount };

    TSoftVender Vender;

    // Selecting a cell: the web-site and e-mail values open the browser and the mail program.
    void StringGridAboutSelectCell(int column, int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTabWidget *PageControl = nullptr;
    QWidget *TabSheetAbout = nullptr;
    QWidget *TabSheetOem = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *lblHowToUpdate = nullptr;
    QTableWidget *StringGridAbout = nullptr;
    QLabel *lblNoticeSymbol = nullptr;
    QLabel *lblNotice = nullptr;
    QLabel *lblSoftver = nullptr;
    QLabel *lblCompanyName = nullptr;
    QLabel *lblArea = nullptr;
    QLabel *lblAddress = nullptr;
    QLabel *lblPostCode = nullptr;
    QLabel *lblPhoneNum = nullptr;
    QLabel *lblFaxNum = nullptr;
    QLabel *lblWebSite = nullptr;
    QLabel *lblEmail = nullptr;
    QLabel *lblContactPerson = nullptr;
    QLabel *lblCreateTime = nullptr;
    // The cursor over a cell: the hand over the web-site and e-mail values.
    void StringGridAboutMouseMove(int column, int row);
    void lblHowToUpdateClick();
    void lbltWebSiteClick();
    void lblEmailClick();
    void TabSheetAboutShow();

    QWidget *BuildAboutPage();
    void BuildProductPanel(QWidget *page);
    void BuildAboutGrid(const QColor &background);
    QWidget *BuildOemPage();
    void FillGrid();
    void FillOemPage();
};

// The window while it exists; null otherwise.
TfrmAbout *FrmAbout();
// Creates the About box into frmAbout, shows it modally and frees it.
void ShowAbout(QWidget *owner);
