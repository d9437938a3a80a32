/*
 * Editor window for the format by which call records are cut out of raw lines, by column position
 * or by separator index. m_hdgs holds the format object, whose class follows the extraction style;
 * ShowHdgsInControls copies it into the controls and ReadHdgsFromControls copies it back before a
 * save or a parse. SaveHdgs stores the format and restarts the capture threads, while LoadHdgs
 * only fills the window. m_saved guards actions that need the stored format, and m_notInUse marks
 * a library format chosen but not yet saved. Raw lines and lamp signals arrive from the capture
 * threads as posted calls.
 */
#include "capture/forms/Ufrmhuadangeshi.h"

#include "capture/UFileReadThread.h"
#include "capture/UHdExtractThread.h"
#include "capture/UHdgsSetup.h"
#include "capture/UJfThread.h"
#include "capture/USerialThread.h"
#include "capture/format/UHdLineParser.h"
#include "capture/format/UhdgsOfPos.h"
#include "capture/format/UhdgsOfSep.h"
#include "capture/format/UqvDataRecvStyle.h"
#include "capture/forms/UfrmCaptureDialogs.h"
#include "capture/forms/UfrmDataRecvAndForwardOpt.h"
#include "capture/forms/UfrmHuaDanGeShiList.h"
#include "capture/forms/UfrmPbxCallLists.h"
#include "capture/forms/UfrmPbxDataAnalyse.h"
#include "capture/forms/Ufrmcomminfo.h"
#include "capture/forms/ui_Ufrmhuadangeshi.h"
#include "core/UqvGuarded.h"
#include "core/UqvJfThreadControl.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "platform/UqvFolders.h"
#include "ui/Uqvcontrolsfunc.h"
#include "ui/Uqvmdichildmgr.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextBlock>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <atomic>

namespace {
QPointer<Tfrmhuadangeshi> frmhuadangeshi;
} // namespace

namespace {

Tfrmhuadangeshi::TFileChooser g_fileChooser;
// True while a lamp call waits in the main thread's event queue, so that a burst of data posts
// only one.
std::atomic_bool g_lampPosted{false};

// Tab indexes of PageControlHdgs, passed directly to setTabVisible and setCurrentIndex, so the
// order must match the pages of the form. pgQs is 1 and pgZz is 2, which the two time check boxes
// also carry as their tag.
enum TPage { pgZjBjTrk, pgQs, pgZz, pgDuration, pgZhangHao, pgSeparator, pgCmdOpt };

// Member is the name by which a column check reports the field, and EditOf compares it to find the
// edit. Value lets one loop show or read any field without naming it.
struct TPosEdit {
    const char *Member;
    int ThdgsOfPos::*Value;
};
struct TZhEdit {
    const char *Member;
    int TZHOption::*Value;
};

QString ChooseFile(QWidget *owner, const QString &title, const QString &filter, const QString &start, bool save)
{
    if (g_fileChooser)
        return g_fileChooser(owner, title, filter, start, save);
    return save ? QFileDialog::getSaveFileName(owner, title, start, filter)
                : QFileDialog::getOpenFileName(owner, title, start, filter);
}

QString DocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void FlashControlRed(QWidget *control)
{
    if (!control)
        return;
    const QString old = control->styleSheet();
    control->setStyleSheet(QStringLiteral("background: red;"));
    QPointer<QWidget> guard(control);
    QTimer::singleShot(500, control, [guard, old] {
        if (guard)
            guard->setStyleSheet(old);
    });
}

// Surrounding blanks are ignored; empty or non-numeric text is refused with a message and gets the
// focus. On a refusal value keeps what it had: " 12 " gives 12, "1a" changes nothing.
bool ReadInt(QLineEdit *edit, int &value)
{
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        QvShowError(QStringLiteral("\"%1\" 不是有效的整数。").arg(edit->text()));
        edit->setFocus();
        return false;
    }
    value = v;
    return true;
}

} // namespace

// The edits of the position style and the values they hold, by group.
struct TPosEdits {
    std::vector<std::pair<QLineEdit *, TPosEdit>> Always, Start, End, Duration;
    std::vector<std::pair<QLineEdit *, TZhEdit>> Account;
};

// The one table that ties the position edits to their fields. The groups follow the conditions
// under which the fields count: Start and End with their check boxes, Duration when not both times
// are present, Account with the account box. A pair added here is shown, read, watched for changes
// and found by EditOf without further code.
static TPosEdits PosEdits(Ui::Tfrmhuadangeshi &u)
{
    TPosEdits e;
    e.Always = {{u.EditZhuJiaoFrom, {"zjFrom", &ThdgsOfPos::zjFrom}},
                {u.EditZhuJiaoTo, {"zjTo", &ThdgsOfPos::zjTo}},
                {u.EditZhongJiFrom, {"trkFrom", &ThdgsOfPos::trkFrom}},
                {u.EditZhongJiTo, {"trkTo", &ThdgsOfPos::trkTo}},
                {u.EditBeiJiaoFrom, {"bjFrom", &ThdgsOfPos::bjFrom}},
                {u.EditBeiJiaoTo, {"bjTo", &ThdgsOfPos::bjTo}},
                {u.EditbjLeftFilter, {"bjLeftFilter", &ThdgsOfPos::bjLeftFilter}},
                {u.EditInfoIdFrom, {"infoIdFrom", &ThdgsOfPos::infoIdFrom}},
                {u.EditInfoIdTo, {"infoIdTo", &ThdgsOfPos::infoIdTo}}};
    e.Start = {{u.EditqsNianFrom, {"qsNianFrom", &ThdgsOfPos::qsNianFrom}},
               {u.EditqsNianTo, {"qsNianTo", &ThdgsOfPos::qsNianTo}},
               {u.EditqsYueFrom, {"qsYueFrom", &ThdgsOfPos::qsYueFrom}},
               {u.EditqsYueTo, {"qsYueTo", &ThdgsOfPos::qsYueTo}},
               {u.EditqsRiFrom, {"qsRiFrom", &ThdgsOfPos::qsRiFrom}},
               {u.EditqsRiTo, {"qsRiTo", &ThdgsOfPos::qsRiTo}},
               {u.EditqsShiFrom, {"qsShiFrom", &ThdgsOfPos::qsShiFrom}},
               {u.EditqsShiTo, {"qsShiTo", &ThdgsOfPos::qsShiTo}},
               {u.EditqsFenFrom, {"qsFenFrom", &ThdgsOfPos::qsFenFrom}},
               {u.EditqsFenTo, {"qsFenTo", &ThdgsOfPos::qsFenTo}},
               {u.EditqsMiaoFrom, {"qsMiaoFrom", &ThdgsOfPos::qsMiaoFrom}},
               {u.EditqsMiaoTo, {"qsMiaoTo", &ThdgsOfPos::qsMiaoTo}},
               {u.EditQsAmPmFrom, {"qsAmPmFrom", &ThdgsOfPos::qsAmPmFrom}},
               {u.EditQsAmPmTo, {"qsAmPmTo", &ThdgsOfPos::qsAmPmTo}}};
    e.End = {{u.EditzzNianFrom, {"zzNianFrom", &ThdgsOfPos::zzNianFrom}},
             {u.EditzzNianTo, {"zzNianTo", &ThdgsOfPos::zzNianTo}},
             {u.EditzzYueFrom, {"zzYueFrom", &ThdgsOfPos::zzYueFrom}},
             {u.EditzzYueTo, {"zzYueTo", &ThdgsOfPos::zzYueTo}},
             {u.EditzzRiFrom, {"zzRiFrom", &ThdgsOfPos::zzRiFrom}},
             {u.EditzzRiTo, {"zzRiTo", &ThdgsOfPos::zzRiTo}},
             {u.EditzzShiFrom, {"zzShiFrom", &ThdgsOfPos::zzShiFrom}},
             {u.EditzzShiTo, {"zzShiTo", &ThdgsOfPos::zzShiTo}},
             {u.EditzzFenFrom, {"zzFenFrom", &ThdgsOfPos::zzFenFrom}},
             {u.EditzzFenTo, {"zzFenTo", &ThdgsOfPos::zzFenTo}},
             {u.EditzzMiaoFrom, {"zzMiaoFrom", &ThdgsOfPos::zzMiaoFrom}},
             {u.EditzzMiaoTo, {"zzMiaoTo", &ThdgsOfPos::zzMiaoTo}},
             {u.EditzzAmPmFrom, {"zzAmPmFrom", &ThdgsOfPos::zzAmPmFrom}},
             {u.EditzzAmPmTo, {"zzAmPmTo", &ThdgsOfPos::zzAmPmTo}}};
    e.Duration = {{u.EditShiFrom, {"thShiFrom", &ThdgsOfPos::thShiFrom}},
                  {u.EditShiTo, {"thShiTo", &ThdgsOfPos::thShiTo}},
                  {u.EditFenFrom, {"thFenFrom", &ThdgsOfPos::thFenFrom}},
                  {u.EditFenTo, {"thFenTo", &ThdgsOfPos::thFenTo}},
                  {u.EditMiaoFrom, {"thMiaoFrom", &ThdgsOfPos::thMiaoFrom}},
                  {u.EditMiaoTo, {"thMiaoTo", &ThdgsOfPos::thMiaoTo}},
                  {u.EditMiaoMultiply, {"thMiaoMultiply", &ThdgsOfPos::thMiaoMultiply}}};
    e.Account = {{u.EditZhangHaoFrom, {"zhFrom", &TZHOption::zhFrom}},
                 {u.EditZhangHaoTo, {"zhTo", &TZHOption::zhTo}},
                 {u.EditZhInBjLeft, {"zhInBjLeft", &TZHOption::zhInBjLeft}},
                 {u.EditZhInfoIdFrom, {"zhInfoIdFrom", &TZHOption::zhInfoIdFrom}},
                 {u.EditZhInfoIdTo, {"zhInfoIdTo", &TZHOption::zhInfoIdTo}}};
    return e;
}

Tfrmhuadangeshi::Tfrmhuadangeshi(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::Tfrmhuadangeshi>())
{
    ui->setupUi(this);
    SetUpControls();
    // The current format, as the style stored says.
    ReplaceFormat(CreateHdgsObject(ThdgsBase().HdFieldExtractStyle));
    // Done before the change signals are connected, so showing the stored format does not count as
    // an edit.
    ShowHdgsInControls();
    m_saved = true;
    ConnectFormatEdits();
    const auto click = [this](void (Tfrmhuadangeshi::*action)()) {
        return [this, action](QWidget *) { (this->*action)(); };
    };
    BindButtons(this, {{"btnSaveHdgs", "", "", click(&Tfrmhuadangeshi::SaveHdgs)},
                       {"btnLoadHdgs", "", "", click(&Tfrmhuadangeshi::LoadHdgs)},
                       {"btnSaveHdgFile", "", "", click(&Tfrmhuadangeshi::SaveHdgFile)},
                       {"btnLoadHdgFile", "", "", click(&Tfrmhuadangeshi::LoadHdgFile)},
                       {"btnSelHuanHang", "", "", click(&Tfrmhuadangeshi::SelHuanHang)},
                       {"btnCallTypePos", "", "", click(&Tfrmhuadangeshi::EditCallTypes)},
                       {"btnCallTypeSep", "", "", click(&Tfrmhuadangeshi::EditCallTypes)},
                       {"btnPbxCallRight", "", "", click(&Tfrmhuadangeshi::EditCallRights)},
                       {"btnPbxCmdOpt", "", "", click(&Tfrmhuadangeshi::EditCmdOpt)},
                       {"btnFileTest", "", "", click(&Tfrmhuadangeshi::FileTest)},
                       {"btnDataAnalyse", "", "", [this](QWidget *) { ShowPbxDataAnalyse(this); }},
                       {"btnCommState", "", "", click(&Tfrmhuadangeshi::ShowCommState)},
                       {"btnDataRecvAndForward", "", "", [this](QWidget *) { ShowDataRecvAndForwardOpt(this); }},
                       {"btnRecvStyle", "", "", [this](QWidget *) { ShowDataRecvAndForwardOpt(this); }},
                       {"btnHelp", "", "",
                        [](QWidget *) {
                            ShowHelpTopicOrTell(qvfolders::InResourceFolder(QStringLiteral("rarevodo.chm")) +
                                                QStringLiteral("::/instdoc.htm#HuaDanGeShiSet"));
                        }},
                       {"btnClose", "", "", click(&Tfrmhuadangeshi::CloseEditor)},
                       {"CheckBoxBjContainZhId", "", "", click(&Tfrmhuadangeshi::BjContainZhIdClicked)},
                       {"CheckBoxZhDirectByPos", "", "", click(&Tfrmhuadangeshi::ZhDirectByPosClicked)},
                       {"CheckBoxHDQSSJ", "", "", [this](QWidget *) { OnStartEndClicked(ui->CheckBoxHDQSSJ); }},
                       {"CheckBoxHDZZSJ", "", "", [this](QWidget *) { OnStartEndClicked(ui->CheckBoxHDZZSJ); }},
                       {"CheckBoxBContainZH", "", "", [this](QWidget *) {
                            const bool on = ui->CheckBoxBContainZH->isChecked();
                            ui->PageControlHdgs->setTabVisible(pgZhangHao, on);
                            ui->PageControlHdgs->setCurrentIndex(on ? pgZhangHao : pgZjBjTrk);
                        }}});
    // activated comes only from the operator, so the setCurrentIndex in ShowHdgsInControls does
    // not change the style. ReplaceFormat can raise, and an exception must not run through Qt's
    // event loop, hence RunGuarded.
    connect(ui->ComboBoxHdFieldExtractStyle, &QComboBox::activated, this,
            [this](int style) { RunGuarded([&] { ChangeStyle(style); }); });
    // The sinks come last, when format and controls exist; a constructor that raised earlier
    // leaves none behind.
    AttachCaptureSinks();
}

void Tfrmhuadangeshi::SetUpControls()
{
    // The list index is used as the style itself by ChangeStyle, ClickHint and
    // ShowExtractStylePages, so the order of these entries must follow the style values.
    ui->ComboBoxHdFieldExtractStyle->addItems(
        {QStringLiteral("按指定位置（列数）提取字段"), QStringLiteral("按字段间“分隔符索引”提取字段")});
    QStringList names;
    ListDateTimeFormats(&names);
    ui->ComboBoxQsDateTimeFmt->addItems(names);
    ui->ComboBoxZzDateTimeFmt->addItems(names);
    names.clear();
    ListDurationFormats(&names);
    ui->ComboBoxDurFmt->addItems(names);
    // A separator format does not set the time boxes, so this tick is what the position pages
    // start with when the operator then switches the style.
    ui->CheckBoxHDQSSJ->setChecked(true);
    // OnStartEndClicked reads the tag to bring the page of the clicked box to the front.
    ui->CheckBoxHDQSSJ->setProperty("tag", int(pgQs));
    ui->CheckBoxHDZZSJ->setProperty("tag", int(pgZz));
    QFont mono(QStringLiteral("Noto Sans Mono CJK SC"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSize(10);
    ui->MemoHDShuJu->setFont(mono);
    // The operator can select and copy but not type; AddRawLine still appends from code.
    ui->MemoHDShuJu->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Mouse events of a scroll area go to its viewport and not to the edit itself, so the filter
    // has to sit there. eventFilter compares with the same object.
    ui->MemoHDShuJu->viewport()->installEventFilter(this);
    ui->MemoHDShuJu->viewport()->setMouseTracking(true);
    ui->ComboBoxHdFieldExtractStyle->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The panels keep their natural size at the top left of their pages; the raw data gets the room.
    for (int i = 0; i < ui->PageControlHdgs->count(); ++i)
        if (QLayout *layout = ui->PageControlHdgs->widget(i)->layout())
            for (QGroupBox *panel :
                 ui->PageControlHdgs->widget(i)->findChildren<QGroupBox *>(Qt::FindDirectChildrenOnly))
                layout->setAlignment(panel, Qt::AlignTop | Qt::AlignLeft);
    ui->SplitterMain->setStretchFactor(0, 1);
    ui->SplitterMain->setStretchFactor(1, 0);
    ui->SplitterMain->setSizes({260, 420});
    for (QComboBox *list : {ui->ComboBoxQsDateTimeFmt, ui->ComboBoxZzDateTimeFmt, ui->ComboBoxDurFmt})
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ui->LabelSepNote->setWordWrap(false);
    // One flash lasts 40 ms: DataArrived lights the lamp and starts the timer, and the timeout
    // turns it black again.
    m_lampTimer.setSingleShot(true);
    m_lampTimer.setInterval(40);
    connect(&m_lampTimer, &QTimer::timeout, this, [this] { SetLampColour(Qt::black); });
    SetLampColour(Qt::black);
}

void Tfrmhuadangeshi::SetLampColour(const QColor &colour)
{
    QPalette pal = ui->ShapeDataLamp->palette();
    pal.setColor(QPalette::Window, colour);
    ui->ShapeDataLamp->setPalette(pal);
}

// Every edit of the format clears the saved flag; some pairs of edits exclude each other: a non-zero value
// typed into one sets the others to 0.
void Tfrmhuadangeshi::ConnectFormatEdits()
{
    const TPosEdits e = PosEdits(*ui);
    std::vector<QLineEdit *> flagged;
    for (const auto *group : {&e.Always, &e.Start, &e.End, &e.Duration})
        for (const auto &p : *group)
            if (p.first != ui->EditMiaoMultiply)
                flagged.push_back(p.first);
    for (const auto &p : e.Account)
        flagged.push_back(p.first);
    for (QLineEdit *edit : {ui->EditSeparator, ui->EditZjIndex, ui->EditBjIndex, ui->EditTrkIndex, ui->EditQsDateTime,
                            ui->EditZzDateTime, ui->EditDurationIndex, ui->EditInfoIdIndex, ui->EditZhIndex})
        flagged.push_back(edit);
    for (QLineEdit *edit : flagged)
        connect(edit, &QLineEdit::textChanged, this, [this] {
            // textChanged also fires for setText. m_showing keeps ShowHdgsInControls from clearing
            // the flag, while a partner edit changed to 0 by the rules below does clear it.
            if (!m_showing)
                m_saved = false;
        });

    struct TExclusive {
        QLineEdit *Edited;
        std::vector<QLineEdit *> Zeroed;
        bool ZhInfoId; // the account's own identifier: the other ways to find the account are switched off
    };
    // Typing 3 into EditbjLeftFilter sets both information-identifier columns to 0, and a non-zero
    // value in either of those sets the filter to 0. An entry works in one direction only, so such
    // a pair needs an entry for each side.
    const TExclusive exclusives[] = {
        {ui->EditbjLeftFilter, {ui->EditInfoIdFrom, ui->EditInfoIdTo}, false},
        {ui->EditInfoIdFrom, {ui->EditbjLeftFilter}, false},
        {ui->EditInfoIdTo, {ui->EditbjLeftFilter}, false},
        {ui->EditZhInBjLeft, {ui->EditZhangHaoFrom, ui->EditZhangHaoTo}, false},
        {ui->EditZhangHaoFrom, {ui->EditZhInBjLeft}, false},
        {ui->EditZhangHaoTo, {ui->EditZhInBjLeft}, false},
        {ui->EditZhInfoIdFrom, {}, true},
        {ui->EditZhInfoIdTo, {}, true},
    };
    // textEdited fires for typing only, so writing 0 into a partner does not start the partner's
    // own rule. The entry is captured by value because the local array is gone when the signal
    // comes.
    for (const TExclusive &x : exclusives)
        connect(x.Edited, &QLineEdit::textEdited, this, [this, x] {
            QLineEdit *edited = x.Edited;
            // An emptied field becomes 0 at once, so it still reads as an integer later. Neither 0
            // nor text that is no number excludes anything.
            if (edited->text().isEmpty())
                edited->setText(QStringLiteral("0"));
            bool ok = false;
            if (edited->text().trimmed().toInt(&ok) == 0 || !ok)
                return;
            for (QLineEdit *z : x.Zeroed)
                z->setText(QStringLiteral("0"));
            if (x.ZhInfoId) {
                ui->CheckBoxBjContainZhId->setChecked(false);
                ui->CheckBoxZhDirectByPos->setChecked(false);
                ShowStrZhInfoId(true);
            }
        });
}

void Tfrmhuadangeshi::ShowStrZhInfoId(bool shown)
{
    ui->EditStrZhInfoId->setEnabled(true);
    ui->EditStrZhInfoId->setVisible(shown);
    ui->LabelStrZhInfoId->setVisible(shown);
}

// Only ticking acts here: the identifier columns go to 0 and the direct-by-position box is
// cleared. It is the counterpart of the rule in ConnectFormatEdits that clears this box when such
// a column is typed in.
void Tfrmhuadangeshi::BjContainZhIdClicked()
{
    if (!ui->CheckBoxBjContainZhId->isChecked())
        return;
    ui->EditZhInfoIdFrom->setText(QStringLiteral("0"));
    ui->EditZhInfoIdTo->setText(QStringLiteral("0"));
    ui->CheckBoxZhDirectByPos->setChecked(false);
    ShowStrZhInfoId(true);
    m_saved = false;
}

// Acts in both directions. An account taken directly by position needs no identifier text, so that
// edit and its label are hidden while the box is ticked; ShowHdgsInControls applies the same rule
// to a format it shows.
void Tfrmhuadangeshi::ZhDirectByPosClicked()
{
    const bool on = ui->CheckBoxZhDirectByPos->isChecked();
    if (on) {
        ui->EditZhInfoIdFrom->setText(QStringLiteral("0"));
        ui->EditZhInfoIdTo->setText(QStringLiteral("0"));
        ui->CheckBoxBjContainZhId->setChecked(false);
    }
    ui->EditStrZhInfoId->setVisible(!on);
    ui->LabelStrZhInfoId->setVisible(!on);
    m_saved = false;
}

// ShowHdgsSetup hosts the window in one of two ways. In the modal dialog, accept makes exec
// return; as an MDI child, the surrounding sub-window is what has to be closed. With neither host
// the window closes itself.
void Tfrmhuadangeshi::CloseEditor()
{
    QWidget *top = window();
    if (auto *dialog = qobject_cast<QDialog *>(top); dialog && top != this)
        dialog->accept();
    else if (QWidget *sub = parentWidget(); sub && sub->inherits("QMdiSubWindow"))
        sub->close();
    else
        close();
}

// Raw lines and the data lamp come from the capture threads; they reach the window on the main thread.
void Tfrmhuadangeshi::AttachCaptureSinks()
{
    // Both sinks post to qApp, so the calls run on the main thread whatever happens to this
    // window. They look up frmhuadangeshi again there: if the window was deleted between post and
    // call, the line or the lamp signal is dropped.
    frmhuadangeshi = this;
    THdExtractThread::SetRawLineSink([](const QString &line) {
        QMetaObject::invokeMethod(
            qApp,
            [line] {
                if (frmhuadangeshi)
                    frmhuadangeshi->AddRawLine(line);
            },
            Qt::QueuedConnection);
    });
    SetRawDataArrivedSink([] {
        // exchange returns the former value: the first arrival posts the call, and later ones
        // return here until that call has run.
        if (g_lampPosted.exchange(true))
            return;
        QMetaObject::invokeMethod(
            qApp,
            [] {
                // Cleared before the lamp is handled, so data arriving from here on can post
                // again.
                g_lampPosted = false;
                if (frmhuadangeshi)
                    frmhuadangeshi->DataArrived();
            },
            Qt::QueuedConnection);
    });
}

// The sinks serve the window registered last, so a window that is no longer the registered one
// leaves them alone. Lines already queued find the null pointer and are dropped.
Tfrmhuadangeshi::~Tfrmhuadangeshi()
{
    if (frmhuadangeshi == this) {
        THdExtractThread::SetRawLineSink(nullptr);
        SetRawDataArrivedSink(nullptr);
        frmhuadangeshi = nullptr;
    }
}

QPlainTextEdit *Tfrmhuadangeshi::Memo() const
{
    return ui->MemoHDShuJu;
}

void Tfrmhuadangeshi::SetFileChooser(TFileChooser chooser)
{
    g_fileChooser = std::move(chooser);
}

// Holds the result of the last ShowParseResult, or an empty list before the first. The next parse
// replaces the list, so a caller must not keep the reference beyond it.
const QList<TqvParsedHdLine> &Tfrmhuadangeshi::ParsedLines() const
{
    static const QList<TqvParsedHdLine> none;
    return m_parsed ? *m_parsed : none;
}

// --- showing the format -------------------------------------------------------------------------------------

void Tfrmhuadangeshi::ShowHdgsInControls()
{
    // The former value is restored at the end instead of false, so a call made while m_showing is
    // already set does not end that protection early.
    const bool was = m_showing;
    m_showing = true;
    ui->LabelHuaDanGeShi->setText(m_hdgs->MachineName);
    ui->LabelHuanHang->setText(QString::number(m_hdgs->HuanHang));
    // The class of the object, not the style list, decides which controls are filled. Groups the
    // format does not use keep their former text, which does no harm because the checks and
    // ReadHdgsFromControls skip them under the same conditions.
    if (auto *pos = dynamic_cast<ThdgsOfPos *>(m_hdgs.get())) {
        ui->CheckBoxHDQSSJ->setChecked(pos->BContainHDQSSJ);
        ui->CheckBoxHDZZSJ->setChecked(pos->BContainHDZZSJ);
        ui->CheckBoxBContainZH->setChecked(pos->BContainZH);
        const TPosEdits e = PosEdits(*ui);
        const auto show = [pos](const auto &group) {
            for (const auto &p : group)
                p.first->setText(QString::number(pos->*(p.second.Value)));
        };
        show(e.Always);
        if (pos->BContainHDQSSJ)
            show(e.Start);
        if (pos->BContainHDZZSJ)
            show(e.End);
        if (!(pos->BContainHDQSSJ && pos->BContainHDZZSJ))
            show(e.Duration);
        if (pos->BContainZH) {
            for (const auto &p : e.Account)
                p.first->setText(QString::number(pos->ZhOption.*(p.second.Value)));
            ui->CheckBoxBjContainZhId->setChecked(pos->ZhOption.bjContainZhId);
            ui->CheckBoxZhDirectByPos->setChecked(pos->ZhOption.zhDirectByPos);
            ui->EditStrZhInfoId->setText(pos->ZhOption.strZhInfoId);
            ui->EditStrZhInfoId->setVisible(!pos->ZhOption.zhDirectByPos);
            ui->LabelStrZhInfoId->setVisible(!pos->ZhOption.zhDirectByPos);
        }
    } else if (auto *sep = dynamic_cast<ThdgsOfSep *>(m_hdgs.get())) {
        ui->EditSeparator->setText(sep->FieldSeparator);
        ui->EditZjIndex->setText(QString::number(sep->zjIndex));
        ui->EditBjIndex->setText(QString::number(sep->bjIndex));
        ui->EditTrkIndex->setText(QString::number(sep->trkIndex));
        ui->EditQsDateTime->setText(QString::number(sep->qsDateTimeIndex));
        ui->ComboBoxQsDateTimeFmt->setCurrentIndex(sep->qsDateTimeFmtId);
        ui->EditZzDateTime->setText(QString::number(sep->zzDateTimeIndex));
        ui->ComboBoxZzDateTimeFmt->setCurrentIndex(sep->zzDateTimeFmtId);
        ui->EditDurationIndex->setText(QString::number(sep->durationIndex));
        ui->ComboBoxDurFmt->setCurrentIndex(sep->durationFmtId);
        ui->EditInfoIdIndex->setText(QString::number(sep->infoIdIndex));
        ui->EditZhIndex->setText(QString::number(sep->zhIndex));
    }
    ui->ComboBoxHdFieldExtractStyle->setCurrentIndex(m_hdgs->HdFieldExtractStyle);
    // Must follow the lines above: the choice of pages is read from the boxes and the style list,
    // not from m_hdgs.
    ShowExtractStylePages();
    m_showing = was;
}

// In the position style the start and end pages follow their boxes, and the duration page appears
// when exactly one of them is ticked. With only the start time ticked the operator sees pgZjBjTrk,
// pgQs and pgDuration, plus pgZhangHao when the account box is on. The separator style hides all
// of these and shows pgSeparator.
void Tfrmhuadangeshi::ShowExtractStylePages()
{
    QTabWidget *pages = ui->PageControlHdgs;
    const bool pos = ui->ComboBoxHdFieldExtractStyle->currentIndex() == hesByPosition;
    const bool qs = ui->CheckBoxHDQSSJ->isChecked(), zz = ui->CheckBoxHDZZSJ->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(ui->CheckBoxHDQSSJ), static_cast<QWidget *>(ui->CheckBoxHDZZSJ),
                       static_cast<QWidget *>(ui->CheckBoxBContainZH)})
        w->setVisible(pos);
    pages->setTabVisible(pgSeparator, !pos);
    pages->setTabVisible(pgZjBjTrk, pos);
    pages->setTabVisible(pgQs, pos && qs);
    pages->setTabVisible(pgZz, pos && zz);
    pages->setTabVisible(pgDuration, pos && (qs != zz));
    pages->setTabVisible(pgZhangHao, pos && ui->CheckBoxBContainZH->isChecked());
    pages->setCurrentIndex(pos ? pgZjBjTrk : pgSeparator);
}

void Tfrmhuadangeshi::OnStartEndClicked(QObject *box)
{
    QTabWidget *pages = ui->PageControlHdgs;
    const bool qs = ui->CheckBoxHDQSSJ->isChecked(), zz = ui->CheckBoxHDZZSJ->isChecked();
    // With both times present no duration columns are read, so the page is hidden and the page of
    // the box just clicked comes forward by its tag. With a time missing the duration has to be
    // filled in, so that page comes forward instead.
    if (qs && zz) {
        pages->setTabVisible(pgQs, true);
        pages->setTabVisible(pgZz, true);
        pages->setTabVisible(pgDuration, false);
        pages->setCurrentIndex(box->property("tag").toInt());
    } else {
        pages->setTabVisible(pgQs, qs);
        pages->setTabVisible(pgZz, zz);
        pages->setTabVisible(pgDuration, true);
        pages->setCurrentIndex(pgDuration);
    }
}

// A null object is refused before m_hdgs is touched, because the rest of the window uses m_hdgs
// without a check.
void Tfrmhuadangeshi::ReplaceFormat(std::unique_ptr<ThdgsBase> format)
{
    if (!format)
        throw Exception(QStringLiteral("Failed to create object of Thdgs."));
    m_hdgs = std::move(format);
}

// Picking the current style again keeps the object. A different style needs an object of the other
// class at once, because SaveHdgs chooses its checks by the list while ReadHdgsFromControls goes
// by the class. The controls keep their texts, which enter the new object at the next read.
void Tfrmhuadangeshi::ChangeStyle(int style)
{
    if (style == m_hdgs->HdFieldExtractStyle)
        return;
    ShowExtractStylePages();
    m_saved = false;
    ReplaceFormat(CreateHdgsObject(style));
    m_hdgs->HdFieldExtractStyle = style;
}

// --- raw lines and the lamp ---------------------------------------------------------------------------------

void Tfrmhuadangeshi::AddRawLine(const QString &line)
{
    QPlainTextEdit *memo = ui->MemoHDShuJu;
    memo->setUpdatesEnabled(false);
    QTextDocument *doc = memo->document();
    // Lines are dropped from the top until 100 are left, and the new one makes 101. The selection
    // reaches to the start of the next block, so the line break goes with the text and each round
    // lowers the block count by one.
    while (!doc->isEmpty() && doc->blockCount() > 100) {
        QTextCursor c(doc->firstBlock());
        c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    memo->appendPlainText(line);
    memo->setUpdatesEnabled(true);
    memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
}

void Tfrmhuadangeshi::DataArrived()
{
    // Arrivals during a flash do not extend it. With data at 0, 10 and 30 ms the lamp goes black
    // at about 40 ms and the next arrival lights it again, so a steady stream blinks instead of
    // staying lit.
    if (m_lampTimer.isActive())
        return;
    QPalette pal = ui->ShapeDataLamp->palette();
    pal.setColor(QPalette::Window, QColor(0, 255, 0)); // lime
    ui->ShapeDataLamp->setPalette(pal);
    m_lampTimer.start();
}

// Length in characters of the longest line now in the raw data view, which CheckColumns hands to
// the check of the position columns. It is 0 while the view is empty.
int Tfrmhuadangeshi::LongestLine() const
{
    int longest = 0;
    for (QTextBlock b = ui->MemoHDShuJu->document()->firstBlock(); b.isValid(); b = b.next())
        longest = qMax(longest, int(b.text().size()));
    return longest;
}

void Tfrmhuadangeshi::LoadSampleFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("无法打开文件：%1").arg(path));
    // The read is capped, so a large file gives only its beginning. Lines are split at the current
    // format's own break, and of the parse result only the line text is used.
    const QList<TqvParsedHdLine> lines = ParseHdBytes(*m_hdgs, file.read(kMaxRecordLineLength * 200), m_hdgs->HuanHang);
    for (const TqvParsedHdLine &l : lines)
        AddRawLine(l.Line);
}

// Line and caret position count from 0, as text blocks do. A missing style or separator is told to
// the operator and gives an empty string, on which eventFilter shows no hint.
QString Tfrmhuadangeshi::ClickHint(int lineNo, int caretPos)
{
    const int style = ui->ComboBoxHdFieldExtractStyle->currentIndex();
    if (style < 0) {
        FlashControlRed(ui->ComboBoxHdFieldExtractStyle);
        QvTell(QStringLiteral("请选择字段提取方式！"));
        return QString();
    }
    const QString line = ui->MemoHDShuJu->document()->findBlockByNumber(lineNo).text();
    const TqvHdgsClickHint hint = HdgsClickHint(style, line, caretPos, ui->EditSeparator->text());
    if (hint.Kind == TqvHdgsClickHint::chNoSeparator) {
        FlashControlRed(ui->EditSeparator);
        QvTell(QStringLiteral("请指定分隔符字符串。"));
        return QString();
    }
    return hint.Text;
}

bool Tfrmhuadangeshi::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->MemoHDShuJu->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                // cursorForPosition expects viewport coordinates, which the event already has
                // because it was sent to the viewport.
                const QTextCursor c = ui->MemoHDShuJu->cursorForPosition(mouse->position().toPoint());
                const QString hint = ClickHint(c.blockNumber(), c.positionInBlock());
                ui->MemoHDShuJu->setToolTip(hint);
                if (!hint.isEmpty())
                    QToolTip::showText(mouse->globalPosition().toPoint(), hint, ui->MemoHDShuJu);
            }
        } else if (event->type() == QEvent::Enter) {
            ui->MemoHDShuJu->setToolTip(QStringLiteral("请在某字符前按下鼠标左键！"));
        } else if (event->type() == QEvent::Leave) {
            ui->MemoHDShuJu->setToolTip(QString());
        }
    }
    // The event is not swallowed here, so the press still places the caret and can start a
    // selection.
    return QWidget::eventFilter(watched, event);
}

void Tfrmhuadangeshi::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        ui->btnHelp->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- checks and reading -------------------------------------------------------------------------------------

bool Tfrmhuadangeshi::CheckHdgsPanel(QGroupBox *panel)
{
    // The page holding the panel is shown before its edits are checked, so that a refused edit is
    // in view when it gets the focus. A passed check therefore leaves the page of the last panel
    // checked in front.
    for (int i = 0; i < ui->PageControlHdgs->count(); ++i)
        if (ui->PageControlHdgs->widget(i)->isAncestorOf(panel)) {
            ui->PageControlHdgs->setTabVisible(i, true);
            ui->PageControlHdgs->setCurrentIndex(i);
        }
    panel->setVisible(true);
    for (QLineEdit *edit : panel->findChildren<QLineEdit *>()) {
        // This edit holds free text, so the integer test does not apply and it may be empty.
        if (edit == ui->EditStrZhInfoId)
            continue;
        // Handled before the trim below, because blanks can themselves be the separator. An empty
        // separator raises an exception, while a bad number further down returns false.
        if (edit == ui->EditSeparator) {
            if (edit->text().isEmpty()) {
                edit->setFocus();
                throw Exception(QStringLiteral("分隔字符串不能为空。"));
            }
            continue;
        }
        edit->setText(edit->text().trimmed());
        bool ok = false;
        edit->text().toInt(&ok);
        if (!ok) {
            FlashControlRed(edit);
            QvTell(QStringLiteral("请检查话单格式是否已填写完毕。"));
            edit->setFocus();
            return false;
        }
    }
    return true;
}

// Checks only the panels whose values the format will use, under the conditions by which
// ReadHdgsFromControls reads them. With the start time alone, the start and duration panels are
// checked and the end panel is skipped. The first failing panel ends the run, so the operator gets
// one message at a time.
bool Tfrmhuadangeshi::CheckPosHdgs()
{
    const bool qs = ui->CheckBoxHDQSSJ->isChecked(), zz = ui->CheckBoxHDZZSJ->isChecked();
    if (!qs && !zz) {
        QvTell(QStringLiteral("起始时间和终止时间不能同时不选!"));
        return false;
    }
    if (!CheckHdgsPanel(ui->PanelZjTrkBj) || !CheckHdgsPanel(ui->PanelInfoId))
        return false;
    if (qs && !CheckHdgsPanel(ui->PanelQsTime))
        return false;
    if (zz && !CheckHdgsPanel(ui->PanelZzTime))
        return false;
    if (!(qs && zz) && !CheckHdgsPanel(ui->PanelDuration))
        return false;
    if (ui->CheckBoxBContainZH->isChecked() &&
        (!CheckHdgsPanel(ui->PanelZhangHao) || !CheckHdgsPanel(ui->PanelZhInfoId)))
        return false;
    return true;
}

// Copies the controls into m_hdgs edit by edit and stops with false at the first text that is no
// integer, which ReadInt has then already reported. The conditions on the groups mirror those of
// ShowHdgsInControls.
bool Tfrmhuadangeshi::ReadHdgsFromControls()
{
    if (auto *pos = dynamic_cast<ThdgsOfPos *>(m_hdgs.get())) {
        pos->HdFieldExtractStyle = hesByPosition;
        pos->BContainHDQSSJ = ui->CheckBoxHDQSSJ->isChecked();
        pos->BContainHDZZSJ = ui->CheckBoxHDZZSJ->isChecked();
        pos->BContainZH = ui->CheckBoxBContainZH->isChecked();
        const TPosEdits e = PosEdits(*ui);
        const auto read = [pos](const auto &group) {
            for (const auto &p : group)
                if (!ReadInt(p.first, pos->*(p.second.Value)))
                    return false;
            return true;
        };
        if (!read(e.Always))
            return false;
        if (pos->BContainHDQSSJ && !read(e.Start))
            return false;
        if (pos->BContainHDZZSJ && !read(e.End))
            return false;
        if (!(pos->BContainHDQSSJ && pos->BContainHDZZSJ) && !read(e.Duration))
            return false;
        // The account edits point into ZhOption, which is a type of its own, so the lambda above
        // cannot read them.
        if (pos->BContainZH) {
            for (const auto &p : e.Account)
                if (!ReadInt(p.first, pos->ZhOption.*(p.second.Value)))
                    return false;
            pos->ZhOption.bjContainZhId = ui->CheckBoxBjContainZhId->isChecked();
            pos->ZhOption.zhDirectByPos = ui->CheckBoxZhDirectByPos->isChecked();
            pos->ZhOption.strZhInfoId = ui->EditStrZhInfoId->text();
        }
        return true;
    }
    auto *sep = dynamic_cast<ThdgsOfSep *>(m_hdgs.get());
    if (!sep)
        return false;
    sep->HdFieldExtractStyle = hesBySeparator;
    sep->FieldSeparator = ui->EditSeparator->text();
    const std::pair<QLineEdit *, int *> ints[] = {{ui->EditZjIndex, &sep->zjIndex},
                                                  {ui->EditBjIndex, &sep->bjIndex},
                                                  {ui->EditTrkIndex, &sep->trkIndex},
                                                  {ui->EditQsDateTime, &sep->qsDateTimeIndex},
                                                  {ui->EditZzDateTime, &sep->zzDateTimeIndex},
                                                  {ui->EditDurationIndex, &sep->durationIndex},
                                                  {ui->EditInfoIdIndex, &sep->infoIdIndex},
                                                  {ui->EditZhIndex, &sep->zhIndex}};
    for (const auto &[edit, value] : ints)
        if (!ReadInt(edit, *value))
            return false;
    // A combo box without a selection has index -1; it is stored as 0.
    sep->qsDateTimeFmtId = qMax(0, ui->ComboBoxQsDateTimeFmt->currentIndex());
    sep->zzDateTimeFmtId = qMax(0, ui->ComboBoxZzDateTimeFmt->currentIndex());
    sep->durationFmtId = qMax(0, ui->ComboBoxDurFmt->currentIndex());
    // The separator style hides the account box, so the flag is derived from the index: 8 means
    // the record has an account, 0 means it has none.
    sep->BContainZH = sep->zhIndex > 0;
    return true;
}

// Finds the edit for the field name that a column check gives back. Position fields come from the
// table; of the separator style three names are known here. For another name the result is null,
// and CheckColumns then shows a plain message instead of a balloon.
QLineEdit *Tfrmhuadangeshi::EditOf(const QString &member) const
{
    const TPosEdits e = PosEdits(*ui);
    for (const auto *group : {&e.Always, &e.Start, &e.End, &e.Duration})
        for (const auto &p : *group)
            if (member == QLatin1String(p.second.Member))
                return p.first;
    for (const auto &p : e.Account)
        if (member == QLatin1String(p.second.Member))
            return p.first;
    if (member == QLatin1String("FieldSeparator"))
        return ui->EditSeparator;
    if (member == QLatin1String("zjIndex"))
        return ui->EditZjIndex;
    if (member == QLatin1String("bjIndex"))
        return ui->EditBjIndex;
    return nullptr;
}

// The columns and separators of the format read from the controls; a refusal is shown at its edit.
bool Tfrmhuadangeshi::CheckColumns()
{
    // Looks at m_hdgs and not at the controls, so ReadHdgsFromControls must have run before. An
    // empty text from the check means the format is accepted.
    QString member, why;
    if (auto *pos = dynamic_cast<ThdgsOfPos *>(m_hdgs.get()))
        why = CheckPosColumns(*pos, LongestLine(), &member);
    else if (auto *sep = dynamic_cast<ThdgsOfSep *>(m_hdgs.get()))
        why = CheckSepFormat(*sep, &member);
    if (why.isEmpty())
        return true;
    QLineEdit *edit = EditOf(member);
    // The page is brought forward first, since a balloon at an edit on a hidden page would have
    // nothing visible to point at.
    if (edit) {
        for (int i = 0; i < ui->PageControlHdgs->count(); ++i)
            if (ui->PageControlHdgs->widget(i)->isAncestorOf(edit))
                ui->PageControlHdgs->setCurrentIndex(i);
        ShowBalloon(edit, why);
    } else {
        QvTell(why, TqvMsgIcon::Warning);
    }
    m_lastRefusal = why;
    return false;
}

// Stops the threads before starting them, so that they begin anew after the format has changed.
// The actions of this window call it once their writing is done.
void Tfrmhuadangeshi::RestartJfThreads()
{
    TqvWaitCursor wait;
    StopJfThreads();
    StartJfThreads();
}

// --- the buttons --------------------------------------------------------------------------------------------

void Tfrmhuadangeshi::SaveHdgs()
{
    m_lastRefusal.clear();
    if (ui->ComboBoxHdFieldExtractStyle->currentIndex() == hesByPosition) {
        if (!CheckPosHdgs())
            return;
    } else if (!CheckHdgsPanel(ui->PanelSeparator)) {
        return;
    }
    // The values are read and checked before the name is asked: nothing is saved with a refused column.
    if (!ReadHdgsFromControls()) {
        QvTell(QStringLiteral("请检查话单格式是否已填写完毕。"), TqvMsgIcon::Error);
        return;
    }
    if (!CheckColumns())
        return;
    // Taken before the dialog, which can give the format another name; the lists stored under the
    // old name are needed below.
    const QString oldName = m_hdgs->MachineName;
    if (!ShowHdgsListSave(this, *m_hdgs))
        return;
    const QString newName = m_hdgs->MachineName;
    if (newName.trimmed().isEmpty()) {
        QvTell(QStringLiteral("请给话单格式命名！"), TqvMsgIcon::Warning);
        return;
    }
    if (const QString invalid = m_hdgs->Validate(); !invalid.isEmpty()) {
        QvTell(invalid, TqvMsgIcon::Error);
        return;
    }
    // Call types and call rights are stored under the format's name, so saving format A as B
    // copies A's rows to B. A format without an information identifier has no use for call types
    // (EditCallTypes refuses it), so those under the new name are removed. A format that had no
    // name before has nothing to copy.
    if (m_hdgs->HasInfoId()) {
        if (!oldName.isEmpty())
            m_hdgs->CallTypes().CopyMachine(oldName, newName);
    } else {
        m_hdgs->CallTypes().DeleteFromXml(newName);
    }
    if (!oldName.isEmpty())
        m_hdgs->CallRights().CopyMachine(oldName, newName);
    // The registry is written first. If that fails the library is not touched, and in either
    // failure the threads are not restarted.
    if (!m_hdgs->SaveToRegistry() || !m_hdgs->SaveToLibrary(newName)) {
        QvTell(m_hdgs->LastErrorText(), TqvMsgIcon::Error);
        return;
    }
    // Besides the values this puts the bare name back into the label, where LoadHdgs may have
    // added that the format is not yet in use.
    ShowHdgsInControls();
    RestartJfThreads();
    m_saved = true;
    m_notInUse = false;
    QvTell(QStringLiteral(" 话单格式保存完毕."));
}

void Tfrmhuadangeshi::LoadHdgs()
{
    // The probe only supplies the name and the extraction style. The style then decides the class
    // of the object that reads the whole format.
    ThdgsBase probe;
    if (!ShowHdgsListChoose(this, probe))
        return;
    const QString name = probe.MachineName;
    // The chosen format comes into the window only: the capture threads go on with the format in use until
    // this one is saved ("保存话单格式"), so that calls arriving meanwhile are read as before.
    m_saved = false;
    if (!probe.LoadFromLibrary(name))
        throw Exception(probe.LastErrorText());
    std::unique_ptr<ThdgsBase> next = CreateHdgsObject(probe.HdFieldExtractStyle);
    if (!next)
        throw Exception(QStringLiteral("Failed to create object of Thdgs."));
    if (!next->ReadLibraryFormat(name))
        throw Exception(next->LastErrorText());
    // m_hdgs is replaced only after the reads have succeeded, so an error raised above leaves the
    // window with its former format object.
    ReplaceFormat(std::move(next));
    ShowHdgsInControls();
    // Must come after ShowHdgsInControls, which writes the bare name into this label.
    ui->LabelHuaDanGeShi->setText(name + QStringLiteral("（已调入，保存后启用）"));
    m_notInUse = true;
}

// Guards actions that write settings and restart the threads at once; on a format merely chosen
// from the library they would act ahead of SaveHdgs and its checks. EditCallTypes and SaveHdgFile
// need no such call, because they ask for m_saved, which stays false as long as m_notInUse is set.
bool Tfrmhuadangeshi::RefusedWhileNotInUse()
{
    if (!m_notInUse)
        return false;
    QvTell(QStringLiteral("调入的话单格式尚未启用，请先保存话单格式。"), TqvMsgIcon::Error);
    return true;
}

void Tfrmhuadangeshi::SaveHdgFile()
{
    if (!m_saved || m_hdgs->MachineName.isEmpty()) {
        QvTell(QStringLiteral("请先保存或调用话单格式."), TqvMsgIcon::Error);
        return;
    }
    QString path;
    // Asks again until the name is free or the operator cancels, so an existing file is not
    // overwritten. The extension is added before the test: "abc" is looked up as "abc.HDG", while
    // a name that has an extension keeps it.
    while (true) {
        path = ChooseFile(this, QStringLiteral("将话单格式存为文件"), QStringLiteral("话单格式(*.HDG)"),
                          DocumentsFolder() + QLatin1Char('/') + m_hdgs->MachineName + QStringLiteral(".HDG"), true);
        if (path.isEmpty())
            return;
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".HDG");
        if (!QFileInfo::exists(path))
            break;
        QvTell(QStringLiteral("该文件已存在。"), TqvMsgIcon::Error);
    }
    if (!m_hdgs->SaveToHdgFile(path)) {
        QvTell(m_hdgs->LastErrorText(), TqvMsgIcon::Warning, QStringLiteral("Hint"));
        return;
    }
    QvTell(QStringLiteral(" 话单格式文件保存完毕."));
}

void Tfrmhuadangeshi::LoadHdgFile()
{
    const QString path = ChooseFile(this, QStringLiteral("调用话单格式文件"), QStringLiteral("话单格式(*.HDG)"),
                                    DocumentsFolder(), false);
    if (path.isEmpty())
        return;
    // A file that cannot be taken is a notice; the capture threads start again in either case.
    const QString failure = TakeHdgFile(path);
    if (!failure.isEmpty()) {
        m_saved = false;
        QvTell(failure, TqvMsgIcon::Warning, QStringLiteral("Hint"));
    }
    RestartJfThreads();
}

// Returns the failure text instead of raising, so LoadHdgFile always gets on to restarting the
// threads. The file may hold the other extraction style, so the object is created anew from the
// stored style, as in the constructor, instead of keeping the old class.
QString Tfrmhuadangeshi::TakeHdgFile(const QString &path)
{
    if (!m_hdgs->LoadFromHdgFile(path))
        return m_hdgs->LastErrorText();
    std::unique_ptr<ThdgsBase> next = CreateHdgsObject(ThdgsBase().HdFieldExtractStyle);
    if (!next)
        return QStringLiteral("Failed to create object of Thdgs.");
    m_hdgs = std::move(next);
    ShowHdgsInControls();
    m_saved = true;
    m_notInUse = false;
    return QString();
}

void Tfrmhuadangeshi::SelHuanHang()
{
    // Refused while a file is being read in, because the change ends in a restart of the threads.
    if (JfThreadExists(QStringLiteral("TFileReadThread"))) {
        QvTell(QStringLiteral("正在处理文件数据，请稍候..."));
        return;
    }
    if (RefusedWhileNotInUse())
        return;
    const QPoint below = ui->btnSelHuanHang->mapToGlobal(QPoint(0, ui->btnSelHuanHang->height()));
    if (!ShowSelHuanHangChar(this, *m_hdgs, below))
        return;
    m_saved = false;
    // The choice takes effect without a press on the save button: it is written, the format is
    // loaded again from the registry, and the label shows the value that came back.
    m_hdgs->WriteHuanHang();
    m_hdgs->LoadFromRegistry();
    ui->LabelHuanHang->setText(QString::number(m_hdgs->HuanHang));
    RestartJfThreads();
}

void Tfrmhuadangeshi::EditCallTypes()
{
    // HasInfoId below asks m_hdgs, not the controls, so edits still unsaved would give an answer
    // for the former columns.
    if (!m_saved || m_hdgs->MachineName.isEmpty()) {
        QvTell(QStringLiteral("请先保存或调用话单格式。"), TqvMsgIcon::Error);
        return;
    }
    if (!m_hdgs->HasInfoId()) {
        QvTell(QStringLiteral("话单格式设置中没有含信息标识。"), TqvMsgIcon::Error);
        return;
    }
    if (ShowPbxCallType(this, *m_hdgs))
        RestartJfThreads();
}

void Tfrmhuadangeshi::EditCallRights()
{
    // A name is enough here, because the rights are stored under it and do not depend on the
    // columns; unsaved column edits are therefore no obstacle.
    if (m_hdgs->MachineName.isEmpty()) {
        QvTell(QStringLiteral("请先保存或调用话单格式."), TqvMsgIcon::Error);
        return;
    }
    if (RefusedWhileNotInUse())
        return;
    if (ShowPbxCallRight(this, *m_hdgs) == 1)
        RestartJfThreads();
}

void Tfrmhuadangeshi::EditCmdOpt()
{
    if (m_hdgs->MachineName.isEmpty()) {
        QvTell(QStringLiteral("请先保存或调用话单格式。"), TqvMsgIcon::Error);
        return;
    }
    if (RefusedWhileNotInUse())
        return;
    // A copy, not a reference, so that it can be compared after the dialog has worked on the
    // format. Without a difference nothing is written and the threads run on undisturbed.
    const TCmdOpt before = m_hdgs->CmdOpt;
    ShowPbxCmdOpt(this, *m_hdgs);
    if (m_hdgs->CmdOpt == before)
        return;
    m_hdgs->UpdateCmdAvailable();
    if (!m_hdgs->SaveToRegistry() || !m_hdgs->SaveToLibrary(m_hdgs->MachineName)) {
        QvTell(m_hdgs->LastErrorText(), TqvMsgIcon::Error);
        return;
    }
    RestartJfThreads();
}

void Tfrmhuadangeshi::FileTest()
{
    if (JfThreadExists(QStringLiteral("TFileReadThread"))) {
        QvTell(QStringLiteral("正在处理文件数据，请稍候..."));
        return;
    }
    const QString path =
        ChooseFile(this, QStringLiteral("调用话单数据文件"),
                   QStringLiteral("File(*.dat) (*.dat);;File(*.dat;*.txt) (*.dat *.txt);;File(*.*) (*)"),
                   qvfolders::ProgramFolder(), false);
    if (path.isEmpty())
        return;
    // The calls of the file are billed and stored like received ones: only after the operator agreed.
    if (!QvAsk(QStringLiteral("文件中的话单将送入正在运行的计费线程，像收到的话单一样计费并存入话单记录。\r\n\r\n"
                              "确认要计费并保存这些话单吗？\r\n\r\n"
                              "选“否”只解析文件并显示结果，不保存任何话单。"),
               TqvMsgButtons::YesNo, TqvMsgIcon::Question)) {
        // Answering no is not a cancel: the file is still parsed and shown. This path needs no
        // billing thread, which is why the thread is looked for only below.
        ShowParseResult(path);
        return;
    }
    if (!g_HdExtractThread.load()) {
        QvTell(
            QStringLiteral(
                "计费线程没有运行，文件数据无法送入计费线程。\r\n请先检查数据接收方式及话单格式，或选“否”只解析文件。"),
            TqvMsgIcon::Warning);
        return;
    }
    if (!QFileInfo(path).isFile()) {
        QvTell(QStringLiteral("文件不存在：%1").arg(path), TqvMsgIcon::Warning);
        return;
    }
    StartFileReadThread(path);
}

void Tfrmhuadangeshi::ShowParseResult(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QvTell(QStringLiteral("无法打开文件：%1").arg(path), TqvMsgIcon::Warning);
        return;
    }
    // The format's own break splits the file, except that a .txt file, whatever the case of its
    // extension, is split at code 10.
    int separator = m_hdgs->HuanHang;
    if (QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
        separator = 10;
    // The format as the controls show it, also before it was saved.
    if (ReadHdgsFromControls() && !CheckColumns())
        return;
    // Kept in the member so that ParsedLines can still return the result after the dialog has
    // closed.
    m_parsed = std::make_unique<QList<TqvParsedHdLine>>(ParseHdBytes(*m_hdgs, file.readAll(), separator));
    for (const TqvParsedHdLine &l : *m_parsed)
        AddRawLine(l.Line);

    // The dialog lives on the stack, and the tree, label, button and layouts belong to it, so they
    // go when the function returns.
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("frmHdParseResult"));
    dialog.setWindowTitle(QStringLiteral("话单解析结果（未保存）：") + QFileInfo(path).fileName());
    auto *tree = new QTreeWidget(&dialog);
    tree->setObjectName(QStringLiteral("ListViewParsed"));
    tree->setRootIsDecorated(false);
    tree->setHeaderLabels({QStringLiteral("行"), QStringLiteral("主叫"), QStringLiteral("被叫"), QStringLiteral("中继"),
                           QStringLiteral("起始时间"), QStringLiteral("终止时间"), QStringLiteral("时长"),
                           QStringLiteral("帐号"), QStringLiteral("信息标识"), QStringLiteral("通话类型"),
                           QStringLiteral("原始话单")});
    int records = 0;
    for (int i = 0; i < m_parsed->size(); ++i) {
        const TqvParsedHdLine &l = m_parsed->at(i);
        auto *item = new QTreeWidgetItem(tree);
        item->setText(0, QString::number(i + 1));
        // Lines that are no record stay in the list with their number, so the operator can see
        // which raw text the format does not take. With 5 lines of which 3 are records, the
        // summary says 5 and 3.
        if (l.IsRecord) {
            ++records;
            const TqvFetchedHd &r = l.Record;
            item->setText(1, r.m_zj);
            item->setText(2, r.m_bj);
            item->setText(3, r.m_trkNum);
            item->setText(4, r.m_qssj.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            item->setText(5, r.m_zzsj.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            item->setText(6, r.m_strThsc);
            item->setText(7, r.m_zh);
            item->setText(8, r.m_infoId);
            item->setText(9, CallKindNameOf(r.m_callType.callType));
        } else {
            item->setText(1, QStringLiteral("（不是话单）"));
            item->setForeground(1, Qt::gray);
        }
        item->setText(10, l.Line);
    }
    // Columns 0 to 9 are fitted to their content. The raw line in column 10 is left out: as the
    // last column it takes the remaining width.
    for (int c = 0; c < 10; ++c)
        tree->resizeColumnToContents(c);
    auto *summary = new QLabel(QStringLiteral("共 %1 行，其中话单 %2 条。以上结果只用于检查话单格式，没有保存。")
                                   .arg(m_parsed->size())
                                   .arg(records),
                               &dialog);
    summary->setObjectName(QStringLiteral("LabelParsedSummary"));
    auto *close = new QPushButton(QStringLiteral("关闭"), &dialog);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(tree);
    auto *row = new QHBoxLayout;
    row->addWidget(summary, 1);
    row->addWidget(close);
    layout->addLayout(row);
    dialog.resize(1000, 480);
    dialog.exec();
}

void Tfrmhuadangeshi::ShowCommState()
{
    TfrmCommInfo *comm = CommInfoForm();
    // A docked communication window has a parent and is only shown where it is. A free one becomes
    // a tool window that stays on top and does not take the focus from the editor. setWindowFlags
    // hides a widget, so the show at the end is needed.
    if (!comm->parentWidget()) {
        comm->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
        comm->setAttribute(Qt::WA_ShowWithoutActivating);
        comm->resize(280, 300);
        QPoint below = ui->btnCommState->mapToGlobal(QPoint(0, ui->btnCommState->height()));
        FitFormToWorkArea(comm, below);
    }
    comm->show();
}

void ShowHdgsSetup(QWidget *owner, bool asMdiChild)
{
    TqvDataRecvStyle style;
    style.Load();
    if (style.m_RecvStyleId == rsPbxFile) {
        QvTell(QStringLiteral("当前接收数据的方式为：") + style.m_StyleDesc + QStringLiteral("，\r\n\r\n") +
               QStringLiteral("这时不需要设置话单格式。 "));
        return;
    }
    // An open editor is shown again instead of creating a second MDI child, which would also take
    // over the sinks.
    if (frmhuadangeshi) {
        if (asMdiChild) {
            frmhuadangeshi->show();
            return;
        }
    }
    if (asMdiChild) {
        auto *form = new Tfrmhuadangeshi(owner);
        // Deleting on close runs the destructor, which takes off the sinks and clears
        // frmhuadangeshi; the next call then builds a new window from the stored format.
        form->setAttribute(Qt::WA_DeleteOnClose);
        SetAsMDIChildForm(form);
        form->showMaximized();
        return;
    }
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("dlgHdgsSetup"));
    dialog.setWindowTitle(QStringLiteral("设置话单格式"));
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
    // The form is a child of the local dialog. exec returns when CloseEditor accepts the dialog or
    // it is closed otherwise; leaving the function then destroys the form, and its destructor
    // detaches the sinks.
    auto *form = new Tfrmhuadangeshi(&dialog);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();
}
