#pragma once
// The operation-log viewer: the whole log of this executable in one read-only text box.
#include <QDialog>

class QPlainTextEdit;
class TTraceInfo;

class TfrmMachineLog : public QDialog {
    Q_OBJECT
public:
    // Writes its own entry line first, so that the log shown ends with it; the wait cursor shows while
    // the log loads. A failure while loading leaves the constructor with the cursor restored.
    explicit TfrmMachineLog(QWidget *owner = nullptr);
    ~TfrmMachineLog() override;

private:
    QPlainTextEdit *Memo = nullptr;

    TTraceInfo *m_traceInfo = nullptr; // owned by this window (Qt parent)
};

// The window while it is shown; null otherwise.
TfrmMachineLog *FrmMachineLog();

// Creates the viewer into frmMachineLog, shows it modally and frees it afterwards.
void ShowFrmMachineLog(QWidget *owner);
