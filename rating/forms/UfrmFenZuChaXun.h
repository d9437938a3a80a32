#pragma once
// The phone-group window TfrmFenZuChaXun ("自定义分组查询"): named groups of phones edited (rating's UFenZu
// record operations) and the charges of one period per member counted into a private statistics work
// table (RunFenZuTongJi); each run opens a result window TfrmFenZuTongJi that shows and prints the rows.
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmFenZuChaXun;
}
class QLineEdit;
class QPlainTextEdit;
class TADOQuery;
class TDBGridEh;
class TDHCXOption;
class TDataSource;
class TStatResultGrid;
class TTmpTableMgr;
class TqvCmpSymbol;
template <class T> class TqvStrItems;

class TfrmFenZuTongJi;

class TfrmFenZuChaXun : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFenZuChaXun(QWidget *owner = nullptr, bool asMdiChild = true);
    ~TfrmFenZuChaXun() override;

    QString CurrentGroup() const;
    void AddGroup();
    void DeleteGroup();
    void DeleteMember();
    void ClearGroup();
    void AddPhone();
    void AddAllPhones();

private:
    TDBGridEh *DBGridGroupName = nullptr, *DBGridGroupUser = nullptr, *DBGridJxUser = nullptr;
    TADOQuery *Groups() const { return m_groups.get(); }
    TADOQuery *Members() const { return m_members.get(); }
    TADOQuery *PhoneUsers() const { return m_users.get(); }
    // "确认查询": the new result window, null when refused.
    TfrmFenZuTongJi *Query();

    void ShowMembers();
    void ReopenGroups(const QString &current);
    std::unique_ptr<Ui::TfrmFenZuChaXun> ui;
    std::unique_ptr<TADOQuery> m_groups, m_members, m_users;
    std::unique_ptr<TDataSource> m_dsGroups, m_dsMembers, m_dsUsers;
    std::unique_ptr<TqvStrItems<TqvCmpSymbol>> m_durationCmps;
    std::unique_ptr<TTmpTableMgr> m_tables;
    std::unique_ptr<TDHCXOption> m_option;
};

// The result of a group statistics run: the rows of the group window's work table, its condition text and
// its print-outs ("统计列表", "话费列表"). Destroyed with the group window.
class TfrmFenZuTongJi : public QWidget {
    Q_OBJECT
public:
    TfrmFenZuTongJi(QWidget *owner, TDHCXOption &option, bool asMdiChild);
    ~TfrmFenZuTongJi() override;
    bool Print(bool sumList);
    // The run it shows (the group window's option).
    const TDHCXOption &Option() const { return m_option; }

private:
    TDBGridEh *DBGridEh1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;

    TDHCXOption &m_option;
    std::unique_ptr<TStatResultGrid> m_result;
};

// NFenZuChaXun: a new phone-group window as an MDI child of the main window.
void ShowFenZuChaXun(QWidget *mainWindow);
