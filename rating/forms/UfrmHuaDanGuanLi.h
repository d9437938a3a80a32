#pragma once
// The call-record management window TfrmHuaDanGuanLi ("话单管理"): the rated calls of all eight call tables
// for a period, of every caller or of one phone or phone user, and the deletion of the selected ones after
// a confirmation, a fresh operator login and the right NHuaDanGuanLi. Deleting a fully selected list
// deletes only what was listed (rating's DeleteListedHuaDan: never a call stored after the listing); a
// partial selection deletes its rows one by one by id, all in one transaction.
#include "rating/UHuaDanGuanLi.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfrmHuaDanGuanLi;
}
class TADOQuery;
class TDBGridEh;
class TDataSource;

class TfrmHuaDanGuanLi : public QWidget {
    Q_OBJECT
public:
    explicit TfrmHuaDanGuanLi(QWidget *owner = nullptr, bool asMdiChild = true);
    ~TfrmHuaDanGuanLi() override;

    // The operator login of a deletion (ShowLoginDialog unless replaced): true when somebody is logged in.
    std::function<bool()> Login;

    // "查询": false when refused (the message told).
    bool Query();
    void SelectAll();
    // "删除": the rows deleted (0 when refused or cancelled).
    int Delete();

private:
    TDBGridEh *DBGridEh1 = nullptr;
    TADOQuery *List() const { return m_list.get(); }

    void FieldChange();
    void CloseList();
    THuaDanGuanLiInput Input() const;
    std::unique_ptr<Ui::TfrmHuaDanGuanLi> ui;
    std::unique_ptr<TADOQuery> m_list;
    std::unique_ptr<TDataSource> m_dsList;
    THuaDanGuanLiInput m_listed;    // the conditions of the rows listed
    THuaDanListedIds m_listedIds{}; // their largest id per table
    bool m_filling = false;
};

// NHuaDanGuanLi: a new call-record management window as an MDI child of the main window.
void ShowHuaDanGuanLi(QWidget *mainWindow);
