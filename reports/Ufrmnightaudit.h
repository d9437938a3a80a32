#pragma once
// The night audit ("稽核"): the eighteen daily reports the front office prints at the end of the day. The
// operator picks one and the window opens it through the report's own show function; the window computes
// and stores nothing. While a report's preview is open the window is out of sight, and it comes back when
// the preview closes, also after an error.
#include "core/UqvStringList.h"

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class TfrmNightAudit;
}
class QPushButton;
class QTreeWidget;
class QWidget;

struct TNightAuditItem {
    int Index = -1;
    QString Caption;
};

class TfrmNightAudit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNightAudit(QWidget *owner);
    ~TfrmNightAudit() override;

    TqvStrItems<TNightAuditItem> Items;

    // The row text "%02i %s" of an entry (1-based number); empty outside the list.
    QString RowText(int index) const;
    // The entry's report with this window as owner; entry 0 also gets the server time.
    void OpenEntry(int index, QDateTime serverTime);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeWidget *ListView1;
    QPushButton *BtnGenReport, *BtnHelp, *BtnClose;
    QWidget *PanelButtons;
    // Opens the selected entry; without a selected row says so.
    void BtnGenReportClick();

    std::unique_ptr<Ui::TfrmNightAudit> ui;
    QPoint m_dragFrom;
};

// The window while it exists; null otherwise.
TfrmNightAudit *FrmNightAudit();

// The captions of the entries, in order.
const QStringList &NightAuditCaptions();
// Builds the window into frmNightAudit, shows it modally and frees it.
void ShowNightAudit(QWidget *owner);
