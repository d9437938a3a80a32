#pragma once
// The small dialogs of the capture settings: the PBX command options of a format (TfrmPbxCmdOpt), the
// record separator picker (TfrmSelHuanHangChar) and the time-of-day picker for a time field of a data set
// (TfrmSelTime).
#include <QDialog>
#include <QPoint>
#include <memory>

namespace Ui {
class TfrmPbxCmdOpt;
}
class ThdgsBase;
class TField;
class QComboBox;
class TqvDateTimePicker;

// The PBX command options of the format: "确认" writes the edits into the format object in memory (the
// caller compares and saves); "取消" leaves it unchanged.
class TfrmPbxCmdOpt : public QDialog {
    Q_OBJECT
public:
    TfrmPbxCmdOpt(QWidget *owner, ThdgsBase *format);
    ~TfrmPbxCmdOpt() override;
    void ShowCmdOpt();
    void ApplyCmdOpt();

private:
    std::unique_ptr<Ui::TfrmPbxCmdOpt> ui;
    ThdgsBase *m_format;
};
// Shows the dialog modally; true after "确认" (the format then holds the edits).
bool ShowPbxCmdOpt(QWidget *owner, ThdgsBase &format);

// "交换机换行符选择": the record separator byte, 1 to 32 offered, any number typed taken, 0 refused.
class TfrmSelHuanHangChar : public QDialog {
    Q_OBJECT
public:
    TfrmSelHuanHangChar(QWidget *owner, ThdgsBase &format);
    ~TfrmSelHuanHangChar() override;
    // "确认": 0 refused (the window stays), else asked and taken into the format.
    void Confirm();

private:
    QComboBox *Combo() const { return m_combo; }

    ThdgsBase &m_format;
    QComboBox *m_combo;
};
// Shows the picker with its top left corner at the screen point (kept in the work area); true after OK.
bool ShowSelHuanHangChar(QWidget *owner, ThdgsBase &format, QPoint screenPoint);

// "请选择<label>": a time of day for a field whose text is a time; "确定" writes "hh:mm:ss".
class TfrmSelTime : public QDialog {
    Q_OBJECT
public:
    TfrmSelTime(QWidget *owner, TField *field);
    ~TfrmSelTime() override;
    void Confirm();

private:
    TqvDateTimePicker *Picker() const { return m_picker; }

    TField *m_field;
    TqvDateTimePicker *m_picker;
};
// Shows the picker at the point (kept in the work area); true when the field was set.
bool ShowSelTime(QWidget *owner, TField *field, QPoint screenPoint);
