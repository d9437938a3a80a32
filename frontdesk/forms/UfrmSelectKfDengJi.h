#pragma once
// The room-grade picker "<room> 的客房等级设置为": the room grades of the common options, one a line; the
// operator picks one for the room, or adds, renames and deletes grades. A changed grade list is saved
// when the picker goes, even when the operator cancelled; rooms keep the grade text they have.
#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

namespace Ui {
class TfrmSelectKfDengJi;
}

class QListWidget;
class QPushButton;
class TFangJianInfo;

class TfrmSelectKfDengJi : public QDialog {
    Q_OBJECT
public:
    TfrmSelectKfDengJi(QWidget *owner, TFangJianInfo *room);
    ~TfrmSelectKfDengJi() override;

    // The input box (title, prompt, value in and out); false when cancelled. Tests replace it.
    std::function<bool(const QString &title, const QString &prompt, QString &value)> InputQuery;

    bool Changed() const { return m_changed; }
    QStringList Grades() const;

private:
    QListWidget *ListBox1;
    QPushButton *btnSel, *btnNew, *BtnModify, *btnDel, *btnCancel;
    void btnSelClick();
    void btnNewClick();
    void BtnModifyClick();
    void btnDelClick();

    std::unique_ptr<Ui::TfrmSelectKfDengJi> ui;
    TFangJianInfo *m_room;
    bool m_changed = false;
};

// Shows the picker at the screen point; true only when a grade was confirmed (the room's kfDengJi then
// holds it).
bool SelectRoomGrade(QWidget *owner, TFangJianInfo &room, QPoint at);
// The picker while it is shown (for tests), else null.
TfrmSelectKfDengJi *frmSelectKfDengJi();
