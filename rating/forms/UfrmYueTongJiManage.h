#pragma once
// The monthly statistics management window TfrmYueTongJiManage ("电话月统计管理"): the phone users'
// names, the phones of the chosen name with their monthly rules, and the settlement rows of the chosen
// phone; the rule of a phone, of every phone of its user or of every phone changed or re-initialised in
// the rule dialog TfrmYueTongJiRule; a month recomputed and the monthly query opened from here.
#include "rating/UPhoneUser.h"

#include <QDialog>
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmYueTongJiManage;
}
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class TADOQuery;
class TDBGridEh;
class TDataSource;

class TfrmYueTongJiManage : public QWidget {
    Q_OBJECT
public:
    explicit TfrmYueTongJiManage(QWidget *owner = nullptr, bool asMdiChild = true);
    ~TfrmYueTongJiManage() override;

    // The phones of a user name (and their settlement rows).
    void ShowUser(const QString &name);
    // The rule dialog for the current phone: editing, or re-initialising (the settlement rows of the scope
    // deleted). The dialog is asked through `EditRule` when set (tests), else shown modally.
    void ChangeRule(bool initialise);
    std::function<bool(class TfrmYueTongJiRule &)> EditRule;

private:
    TDBGridEh *DBGridEhRule = nullptr;
    TDBGridEh *DBGridEhYueTongJiJiLu = nullptr;
    TADOQuery *Phones() const { return m_phones.get(); }
    TADOQuery *Settlements() const { return m_settlements.get(); }

    void PhoneChanged();
    void OpenSettlements();
    void Refresh();
    void FindUser(const QString &text);
    std::unique_ptr<Ui::TfrmYueTongJiManage> ui;
    std::unique_ptr<TADOQuery> m_phones, m_settlements;
    std::unique_ptr<TDataSource> m_dsPhones, m_dsSettlements;
    TPhoneUser m_user;
};

// The rule dialog: initialising (caption "初始化月统计规则", start picker enabled) or editing ("修改月统计
// 规则", start picker disabled). "确认" reads the typed values (a rent or allowance that is not a number is
// refused with a balloon at its edit, before anything is asked), asks, puts them into the phone user's rule
// and closes with OK. Beside the settlement day it says which day is saved when that is not the one typed.
class TfrmYueTongJiRule : public QDialog {
    Q_OBJECT
public:
    TfrmYueTongJiRule(QWidget *owner, TPhoneUser &user, bool initialise);
    int Scope() const;
    // "确认": false when a value was refused or the operator cancelled the question.
    bool Confirm();

private:
    QDateTimeEdit *DateTimePickerInit = nullptr;
    QLineEdit *EditYueZuJin = nullptr, *EditYueBuZhu = nullptr, *EditRi = nullptr;
    QCheckBox *CheckBoxYaJinControl = nullptr, *CheckBoxLeftBuZhuToZero = nullptr, *CheckBoxGuoLvJuXiang = nullptr,
              *CheckBoxShiHua = nullptr, *CheckBoxAutoYueTongJi = nullptr;
    QComboBox *ComboBoxScope = nullptr;

    TPhoneUser &m_user;
    bool m_initialise;
};

// NYueTongJiManage: a new management window as an MDI child of the main window.
void ShowYueTongJiManage(QWidget *mainWindow);
