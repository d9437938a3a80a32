#pragma once
// TfrmCommInfo: the running log of the capture. Every capture thread's status line arrives here (on the
// main thread) and is appended with its arrival time in its colour; the log keeps the latest lines.
// A singleton created on first use by its hosts (the live call page docks it).
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmCommInfo;
}
class QLabel;
class QTextEdit;

class TfrmCommInfo : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCommInfo(QWidget *parent = nullptr);
    ~TfrmCommInfo() override;
    // Appends one report: time line and text in the colour (a colour reference, red in the low byte),
    // then a separator of 34 '-'. At most 99 lines are kept before each report.
    void AddInfo(const QString &text, unsigned colour);
    // The title panel (another window calls it: the live record window docks this one and gives the title
    // its colours).
    QLabel *PanelTitle() const;

private:
    QTextEdit *RichEditMsg() const;

    std::unique_ptr<Ui::TfrmCommInfo> ui;
};

// The one communication window (null when none exists).
TfrmCommInfo *FrmCommInfo();
// Creates it when missing; returns it.
TfrmCommInfo *CommInfoForm();
