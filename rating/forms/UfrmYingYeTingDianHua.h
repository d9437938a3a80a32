#pragma once
// The business-hall phone window TfrmYingYeTingDianHua ("营业厅电话设置"): every phone user in a grid and the
// pay phones of the hall in a list with their print style; administrators add phones to the hall and
// remove them (the phone user stays), anyone sets a pay phone's print style in Tfrmjkshezhi
// ("营业厅电话监控设置"). The phone users are a table of its own (URatingDataSets.h), shown read-only.
// Closing reloads the rating caches.
#include "rating/UPhoneUser.h"

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfrmYingYeTingDianHua;
class Tfrmjkshezhi;
} // namespace Ui
class QMenu;
class TADOTable;
class TDBGridEh;
class TDataSet;
class TDataSource;

class TfrmYingYeTingDianHua : public QWidget {
    Q_OBJECT
public:
    explicit TfrmYingYeTingDianHua(QWidget *owner = nullptr, bool asMdiChild = true);
    ~TfrmYingYeTingDianHua() override;

    // The pay-phone list again.
    void FillYYTList();
    // "加入营业厅", "监控设置", "删除": false when refused or cancelled.
    bool AddToYYT();
    bool MonitorSet();
    bool DeleteYYT();

    // The print-option dialog (tests replace it): true when confirmed.
    std::function<bool(TPhoneUser &user)> EditPrintStyle;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TDBGridEh *DBGridPhoneUser = nullptr;
    // The phone users the grid shows.
    TDataSet *Users() const;

    void Rewrite(TPhoneUser &user);
    std::unique_ptr<Ui::TfrmYingYeTingDianHua> ui;
    TPhoneUser m_user;
    std::unique_ptr<TADOTable> m_users;
    std::unique_ptr<TDataSource> m_source; // after its table
};

// The print option of one pay phone ("确认" writes the chosen style into the user; closing otherwise
// cancels).
class Tfrmjkshezhi : public QDialog {
    Q_OBJECT
public:
    Tfrmjkshezhi(QWidget *owner, TPhoneUser &user);
    ~Tfrmjkshezhi() override;

private:
    std::unique_ptr<Ui::Tfrmjkshezhi> ui;
    TPhoneUser &m_user;
};

// Menu "营业厅电话设置": a new window as an MDI child of the main window.
void ShowYingYeTingDianHua(QWidget *mainWindow);
