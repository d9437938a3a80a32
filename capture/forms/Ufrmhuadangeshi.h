#pragma once
// Tfrmhuadangeshi ("设置话单格式"): the record-format editor. The operator watches the raw record lines
// that arrive (or loads a data file), clicks into them to learn columns or separator indexes, types the
// positions, and saves the format as the current one and into the format library; every change the capture
// threads read restarts them. The checks and the parse-only run live in capture/UHdgsSetup.h.
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class Tfrmhuadangeshi;
}
class ThdgsBase;
class QColor;
class QLineEdit;
class QGroupBox;
class QPlainTextEdit;
struct TqvParsedHdLine;

class Tfrmhuadangeshi : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmhuadangeshi(QWidget *parent = nullptr);
    ~Tfrmhuadangeshi() override;

    ThdgsBase *Format() const { return m_hdgs.get(); }
    bool Saved() const { return m_saved; }

    void ShowHdgsInControls();
    void ShowExtractStylePages();
    // The memo's raw lines (at most 101 kept).
    void AddRawLine(const QString &line);
    // The lamp lights for 40 ms.
    void DataArrived();
    bool LampLit() const { return m_lampTimer.isActive(); }
    // The hint of a click at the caret position of a memo line (what the mouse click shows).
    QString ClickHint(int lineNo, int caretPos);

    // The buttons.
    void SaveHdgs();       // "保存话单格式"
    void LoadHdgs();       // "调用话单格式": into the window; in use once saved
    void SaveHdgFile();    // "存为格式文件"
    void LoadHdgFile();    // "调用格式文件"
    void SelHuanHang();    // "..."
    void EditCallTypes();  // "信息标识符设置"
    void EditCallRights(); // "交换机分机等级设置"
    void EditCmdOpt();     // "交换机指令设置"
    void FileTest();       // "模拟测试"
    // Loads the lines of a data file into the memo (cut by the format's line end), to work on them.
    void LoadSampleFile(const QString &path);

    // File choice (open or save dialog) used by the buttons; tests install their own. Arguments: owner,
    // title, filter, start folder or file, save; returns the path or empty when cancelled.
    using TFileChooser = std::function<QString(QWidget *, const QString &, const QString &, const QString &, bool)>;
    static void SetFileChooser(TFileChooser chooser);

    // The result of the last parse-only run (shown in its window).
    const QList<TqvParsedHdLine> &ParsedLines() const;
    // Why the last save or parse-only run refused the format's columns (the balloon's text).
    const QString &LastRefusal() const { return m_lastRefusal; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPlainTextEdit *Memo() const;

    void SetUpControls();
    void SetLampColour(const QColor &colour);
    void ConnectFormatEdits();
    void AttachCaptureSinks();
    void ShowStrZhInfoId(bool shown);
    void BjContainZhIdClicked();
    void ZhDirectByPosClicked();
    void CloseEditor();
    // Reads the format file into the window: empty when taken, else why not.
    QString TakeHdgFile(const QString &path);
    void ReplaceFormat(std::unique_ptr<ThdgsBase> format);
    bool CheckHdgsPanel(QGroupBox *panel);
    bool CheckPosHdgs();
    bool ReadHdgsFromControls();
    bool CheckColumns();
    void RestartJfThreads();
    // The window shows a chosen format that is not in use yet: what would write it into the format in use
    // piecemeal (separator, call rights, command options) is refused until it is saved.
    bool RefusedWhileNotInUse();
    void ChangeStyle(int style);
    void ShowParseResult(const QString &path);
    void OnStartEndClicked(QObject *box);
    void ShowCommState();
    QLineEdit *EditOf(const QString &member) const;
    int LongestLine() const;

    std::unique_ptr<Ui::Tfrmhuadangeshi> ui;
    std::unique_ptr<ThdgsBase> m_hdgs;
    bool m_saved = false;
    bool m_notInUse = false; // a format chosen from the library, not saved for use yet
    bool m_showing = false;
    QTimer m_lampTimer;
    std::unique_ptr<QList<TqvParsedHdLine>> m_parsed;
    QString m_lastRefusal;
};

// Opens the editor (unless the receive style reads PBX files): as an MDI child that stays open, or modally.
void ShowHdgsSetup(QWidget *owner, bool asMdiChild);
