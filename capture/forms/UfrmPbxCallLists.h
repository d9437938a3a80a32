#pragma once
// The call-right window TfrmPBXCallRight ("<format> 分机等级设置") and the call-type window TfrmPbxCallType
// ("<format>  信息标识符设置：") of the format editor. Each edits the list of the format it is given (loaded
// from the registry when it opens); "存盘退出" replaces the format's rows in pbx.xml by the list and
// rebuilds the registry subkey from it, "取消退出" writes nothing.
#include "platform/Exception.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmPBXCallRight;
class TfrmPbxCallType;
} // namespace Ui
class ThdgsBase;
class QTableWidget;

class TfrmPBXCallRight : public QDialog {
    Q_OBJECT
public:
    TfrmPBXCallRight(QWidget *owner, ThdgsBase &format);
    ~TfrmPBXCallRight() override;
    // "新  增", "删  除", "存盘退出"; the refusals raise Exception (the window stays).
    void AddRight();
    void DeleteRight();
    void SaveAndClose();

private:
    QTableWidget *Grid() const;

    void Fill(int current);
    std::unique_ptr<Ui::TfrmPBXCallRight> ui;
    ThdgsBase &m_format;
    bool m_filling = false;
};

class TfrmPbxCallType : public QDialog {
    Q_OBJECT
public:
    TfrmPbxCallType(QWidget *owner, ThdgsBase &format);
    ~TfrmPbxCallType() override;
    void AddType();
    void DeleteType();
    void SaveAndClose();
    // Sets the call kind of a row (what the kind list in the cell does).
    void SetKind(int row, int kind);
    // Toggles the billed flag of a row (what a click on the cell does).
    void ToggleBilled(int row);

private:
    QTableWidget *Grid() const;

    void Fill(int current);
    std::unique_ptr<Ui::TfrmPbxCallType> ui;
    ThdgsBase &m_format;
    bool m_filling = false;
};

// 1 after "存盘退出", else 0.
int ShowPbxCallRight(QWidget *owner, ThdgsBase &format);
// True after "存盘退出".
bool ShowPbxCallType(QWidget *owner, ThdgsBase &format);
