#pragma once
// The report-date picker: the day of a daily report (the day's payment, check-out, deposit and
// consumption reports ask for it before they run).
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QPushButton>

class TfrmSelectDate : public QDialog {
    Q_OBJECT
public:
    // Caption "选择 '<what>' 的日期"; the picker shows the server date.
    TfrmSelectDate(QWidget *owner, const QString &what);
    ~TfrmSelectDate() override;

    QDateEdit *DatePicker = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};

// The window while it exists; null otherwise.
TfrmSelectDate *FrmSelectDate();

// Asks for the day of a report: true and the date when confirmed; false, the date unchanged, when
// cancelled or closed.
bool SelectDate(QWidget *owner, const QString &what, QDate &date);
