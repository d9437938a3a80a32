#pragma once
// The phone-account window Tfrmzhanghao ("设置电话帐号"): the codes of tel_zhanghao with their holders,
// edited in a grid over a table of its own (URatingDataSets.h); "增加" stores a row being typed first and what
// is typed next goes into the new row; a code empty or used by another row is refused at its cell (the
// table's check, CheckPhoneAccountBeforePost); the selected rows, or the current one when none is selected,
// deleted after one question (rating's DeletePhoneAccounts, one transaction). Closing makes the call-record
// chain reload its settings.
#include <QDialog>
#include <memory>

class QLabel;
class TADOTable;
class TDBGridEh;
class TDataSource;

class Tfrmzhanghao : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmzhanghao(QWidget *owner = nullptr);
    ~Tfrmzhanghao() override;
    // "删除": the rows deleted (the selected ones, else the current one).
    int DeleteSelected();

protected:
    void done(int result) override;

private:
    TDBGridEh *DBGrid1 = nullptr;
    QLabel *StatusPanel1 = nullptr;

    void StateChange();
    std::unique_ptr<TADOTable> m_accounts;
    std::unique_ptr<TDataSource> m_source; // after its table
};

// NPhoneAccount: the account window, modal.
void ShowZhangHao(QWidget *mainWindow);
