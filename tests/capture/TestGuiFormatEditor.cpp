// The record-format editor on the exchanges' real output: a fixed-position format (Siemens HiPath 3000) and
// a separator format (Avaya IP Office) built in the window, saved, chosen again and the samples parsed with
// them; the refusals of columns that overlap or run past the line and of a separator format without a
// separator; the click hints; the file test's confirmation and its parse-only run (SQLite and PostgreSQL).
#include "capture/UFileReadThread.h"
#include "capture/UHdExtractThread.h"
#include "capture/UHdgsSetup.h"
#include "capture/USerialThread.h"
#include "capture/forms/UfrmCaptureDialogs.h"
#include "capture/forms/UfrmHuaDanGeShiList.h"
#include "capture/forms/UfrmPbxCallLists.h"
#include "capture/forms/Ufrmhuadangeshi.h"
#include "core/Uqvmessages.h"
#include "platform/UqvIniFile.h"
#include "platform/db/UADODataSet.h"
#include "tests/capture/CaptureFormsSupport.h"
#include "tests/capture/CaptureTestSupport.h"
#include "tests/support/WindowControls.h"
#include "ui/Uqvdatetimepicker.h"

#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidget>

using namespace capturetest;
using namespace captureforms;

namespace {

// A sample of ../shared/realdata/smdr/ as the exchange sends it (CR LF after each line), in a file.
QString SampleFile(const QTemporaryDir &dir, const char *sample, const QList<QByteArray> &lines,
                   const char *suffix = ".dat")
{
    QByteArray bytes;
    for (const QByteArray &l : lines)
        bytes += l + "\r\n";
    const QString path = dir.filePath(QLatin1String(sample) + QLatin1String(suffix));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// The Siemens HiPath 3000 columns: end date and time, trunk, extension, duration, number, call type.
void TypeSiemensColumns(QWidget *form)
{
    Child<QComboBox>(form, "ComboBoxHdFieldExtractStyle")->setCurrentIndex(hesByPosition);
    Child<QComboBox>(form, "ComboBoxHdFieldExtractStyle")->activated(hesByPosition);
    Child<QCheckBox>(form, "CheckBoxHDQSSJ")->setChecked(false);
    Child<QCheckBox>(form, "CheckBoxHDQSSJ")->clicked(false);
    Child<QCheckBox>(form, "CheckBoxHDZZSJ")->setChecked(true);
    Child<QCheckBox>(form, "CheckBoxHDZZSJ")->clicked(true);
    const std::pair<const char *, int> values[] = {
        {"EditZhuJiaoFrom", 20}, {"EditZhuJiaoTo", 25}, {"EditZhongJiFrom", 17}, {"EditZhongJiTo", 19},
        {"EditBeiJiaoFrom", 39}, {"EditBeiJiaoTo", 63}, {"EditInfoIdFrom", 75},  {"EditInfoIdTo", 76},
        {"EditzzRiFrom", 1},     {"EditzzRiTo", 2},     {"EditzzYueFrom", 4},    {"EditzzYueTo", 5},
        {"EditzzNianFrom", 7},   {"EditzzNianTo", 8},   {"EditzzShiFrom", 9},    {"EditzzShiTo", 10},
        {"EditzzFenFrom", 12},   {"EditzzFenTo", 13},   {"EditzzMiaoFrom", 15},  {"EditzzMiaoTo", 16},
        {"EditShiFrom", 31},     {"EditShiTo", 32},     {"EditFenFrom", 34},     {"EditFenTo", 35},
        {"EditMiaoFrom", 37},    {"EditMiaoTo", 38}};
    for (const auto &[name, value] : values) {
        auto *edit = Child<QLineEdit>(form, name);
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(QString::number(value));
    }
}

// The Avaya IP Office CSV fields by separator index.
void TypeAvayaFields(QWidget *form)
{
    Child<QComboBox>(form, "ComboBoxHdFieldExtractStyle")->setCurrentIndex(hesBySeparator);
    Child<QComboBox>(form, "ComboBoxHdFieldExtractStyle")->activated(hesBySeparator);
    SetText(form, "EditSeparator", QStringLiteral(","));
    const std::pair<const char *, int> values[] = {{"EditQsDateTime", 1},  {"EditDurationIndex", 2}, {"EditZjIndex", 4},
                                                   {"EditInfoIdIndex", 5}, {"EditBjIndex", 6},       {"EditZhIndex", 8},
                                                   {"EditTrkIndex", 14},   {"EditZzDateTime", 0}};
    for (const auto &[name, value] : values)
        SetText(form, name, QString::number(value));
    Child<QComboBox>(form, "ComboBoxDurFmt")->setCurrentIndex(2); // 时:分:秒
}

// Saves the editor's format under the name through the saved-format list.
void SaveAs(Tfrmhuadangeshi &form, const QString &name)
{
    OnModal answer1([name](QWidget *modal) {
        SetText(modal, "EditNewHdgsName", name);
        Click(modal, "btnOk");
    });
    form.SaveHdgs();
}

class GuiFormatEditor : public ::testing::Test {
protected:
    formattest::Folders folders;
    PromptScope prompts;
    QTemporaryDir dir;
    bool Told(const QString &part) const
    {
        for (const auto &m : prompts.prompt->told)
            if (m.text.contains(part))
                return true;
        return false;
    }
};

} // namespace

TEST_F(GuiFormatEditor, FixedAndSeparatorFormatsBuiltForRealSamplesParseThem)
{
    const QList<QByteArray> siemens = SampleLines("siemens-hipath-3000.txt");
    const QList<QByteArray> avaya = AvayaLines();
    ASSERT_GT(siemens.size(), 20);
    ASSERT_GT(avaya.size(), 20);
    Tfrmhuadangeshi form;
    form.resize(1100, 760);
    form.show();
    // The raw lines of the exchange in the memo, as they would arrive.
    form.LoadSampleFile(SampleFile(dir, "siemens", siemens));
    EXPECT_EQ(vexotest::Find<QPlainTextEdit>(form, "MemoHDShuJu")->document()->blockCount(),
              qMin(101, int(siemens.size())));
    TypeSiemensColumns(&form);
    Grab(&form, QStringLiteral("format-editor-siemens"));
    SaveAs(form, QStringLiteral("Siemens HiPath 3000 现场"));
    ASSERT_TRUE(Told(QStringLiteral("话单格式保存完毕"))) << form.LastRefusal().toStdString();
    EXPECT_TRUE(form.Saved());

    // The saved format is the current one and in the library; it parses the sample into the right fields.
    {
        auto current = CreateCurrentHdgs();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->MachineName, QStringLiteral("Siemens HiPath 3000 现场"));
        TqvFetchedHd r;
        // "10.04.1923:19:06  2   104     00:00:0500441619251900                       2"
        ASSERT_EQ(ParseHdLine(current.get(), QString::fromLatin1(siemens[0]), r), 0);
        EXPECT_EQ(r.m_zj, QStringLiteral("104"));
        EXPECT_EQ(r.m_trkNum, QStringLiteral("2"));
        EXPECT_EQ(r.m_bj, QStringLiteral("00441619251900"));
        EXPECT_EQ(r.m_infoId, QStringLiteral("2"));
        EXPECT_EQ(r.m_zzsj, QDateTime(QDate(2019, 4, 10), QTime(23, 19, 6)));
        EXPECT_EQ(r.m_thsc, 5);
        EXPECT_EQ(r.m_qssj, QDateTime(QDate(2019, 4, 10), QTime(23, 19, 1)));
        // An incoming call with its ring time: "11.04.1900:35:48  1   10400:0100:00:070876153281 ... 1"
        ASSERT_EQ(ParseHdLine(current.get(), QString::fromLatin1(siemens[9]), r), 0);
        EXPECT_EQ(r.m_zj, QStringLiteral("104"));
        EXPECT_EQ(r.m_bj, QStringLiteral("0876153281"));
        EXPECT_EQ(r.m_thsc, 7);
    }

    // The separator format for the Avaya sample, built in the same window.
    vexotest::Find<QPlainTextEdit>(form, "MemoHDShuJu")->clear();
    form.LoadSampleFile(SampleFile(dir, "avaya", avaya));
    TypeAvayaFields(&form);
    Grab(&form, QStringLiteral("format-editor-avaya"));
    SaveAs(form, QStringLiteral("Avaya IP Office CSV"));
    {
        auto current = CreateCurrentHdgs();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->HdFieldExtractStyle, int(hesBySeparator));
        TqvFetchedHd r;
        // "2017/07/01 08:30:22,00:01:01,0,217,O,600988600,0600988600,,0,1005727,0,E217,GRZYBEK,T9005,..."
        ASSERT_EQ(ParseHdLine(current.get(), KeepPrintable(avaya[3]), r), 0);
        EXPECT_EQ(r.m_zj, QStringLiteral("217"));
        EXPECT_EQ(r.m_bj, QStringLiteral("600988600"));
        EXPECT_EQ(r.m_trkNum, QStringLiteral("T9005"));
        EXPECT_EQ(r.m_infoId, QStringLiteral("O"));
        EXPECT_EQ(r.m_qssj, QDateTime(QDate(2017, 7, 1), QTime(8, 30, 22)));
        EXPECT_EQ(r.m_thsc, 61);
    }
    TIniFile library(folders.DataPath() + QStringLiteral("hdgeshi"));
    EXPECT_TRUE(library.SectionExists(QStringLiteral("Siemens HiPath 3000 现场")));
    EXPECT_TRUE(library.SectionExists(QStringLiteral("Avaya IP Office CSV")));

    // Choosing the fixed-position format again shows its columns; the format in use stays until the chosen
    // one is saved.
    {
        OnModal answer2([](QWidget *modal) {
            Grab(modal, QStringLiteral("saved-format-list"));
            SetText(modal, "EditFind", QStringLiteral("hipath")); // found ignoring case, inside the name
            Click(modal, "btnOk");
        });
        form.LoadHdgs();
    }
    EXPECT_FALSE(form.Saved());
    EXPECT_EQ(form.Format()->MachineName, QStringLiteral("Siemens HiPath 3000 现场"));
    EXPECT_EQ(Child<QLineEdit>(&form, "EditBeiJiaoTo")->text(), QStringLiteral("63"));
    EXPECT_EQ(CreateCurrentHdgs()->HdFieldExtractStyle, int(hesBySeparator));
    EXPECT_EQ(CreateCurrentHdgs()->MachineName, QStringLiteral("Avaya IP Office CSV"));
    EXPECT_EQ(Child<QLabel>(&form, "LabelHuaDanGeShi")->text(),
              QStringLiteral("Siemens HiPath 3000 现场（已调入，保存后启用）"));
    // Until it is saved, what would write it into the format in use piece by piece is refused.
    prompts.prompt->told.clear();
    form.SelHuanHang();
    form.EditCallRights();
    form.EditCmdOpt();
    EXPECT_EQ(prompts.prompt->told.size(), 3u);
    for (const auto &m : prompts.prompt->told)
        EXPECT_EQ(m.text, QStringLiteral("调入的话单格式尚未启用，请先保存话单格式。"));
    EXPECT_EQ(CreateCurrentHdgs()->MachineName, QStringLiteral("Avaya IP Office CSV"));

    // The parse-only run of the file test shows every line parsed with the format and stores nothing.
    const QString file = SampleFile(dir, "siemens-run", siemens);
    Tfrmhuadangeshi::SetFileChooser(
        [file](QWidget *, const QString &, const QString &, const QString &, bool) { return file; });
    prompts.prompt->answers = {false}; // "否": parse only
    {
        OnModal answer3([](QWidget *modal) {
            modal->resize(1100, 500);
            Grab(modal, QStringLiteral("parse-only-result"));
            EXPECT_NE(Child<QTreeWidget>(modal, "ListViewParsed"), nullptr);
            Click(modal, "btnClose");
        });
        form.FileTest();
    }
    Tfrmhuadangeshi::SetFileChooser(nullptr);
    ASSERT_FALSE(prompts.prompt->questions.empty());
    EXPECT_TRUE(prompts.prompt->questions.back().contains(QStringLiteral("计费")));
    const QList<TqvParsedHdLine> &parsed = form.ParsedLines();
    ASSERT_EQ(parsed.size(), siemens.size());
    int records = 0;
    for (const TqvParsedHdLine &l : parsed)
        records += l.IsRecord ? 1 : 0;
    EXPECT_GE(records, 20);
    EXPECT_EQ(parsed[0].Record.m_bj, QStringLiteral("00441619251900"));
    EXPECT_FALSE(JfThreadExists(QStringLiteral("TFileReadThread")));
}

TEST_F(GuiFormatEditor, BadColumnsAndAMissingSeparatorAreRefusedBeforeAnythingIsSaved)
{
    Tfrmhuadangeshi form;
    form.show();
    form.LoadSampleFile(SampleFile(dir, "siemens", SampleLines("siemens-hipath-3000.txt")));
    TypeSiemensColumns(&form);
    struct Bad {
        const char *edit;
        int value;
        const char *says;
    };
    for (const Bad &b : {Bad{"EditZhongJiTo", 21, "重叠"}, Bad{"EditBeiJiaoTo", 120, "超出了话单行的长度"},
                         Bad{"EditInfoIdFrom", 80, "不能大于终止列"}}) {
        TypeSiemensColumns(&form);
        SetText(&form, b.edit, QString::number(b.value));
        bool listShown = false;
        OnModal answer4([&listShown](QWidget *modal) {
            listShown = true;
            Click(modal, "btnCancel");
        });
        form.SaveHdgs(); // a list shown would have been answered before this returns
        EXPECT_FALSE(listShown) << b.edit;
        EXPECT_TRUE(form.LastRefusal().contains(QString::fromUtf8(b.says))) << form.LastRefusal().toStdString();
        EXPECT_TRUE(CreateCurrentHdgs()->MachineName.isEmpty()) << b.edit; // nothing saved
    }
    Grab(&form, QStringLiteral("format-editor-refused"));
    // A separator format without its separator.
    TypeAvayaFields(&form);
    SetText(&form, "EditSeparator", QString());
    Child<QPushButton>(&form, "btnSaveHdgs")->click();
    ASSERT_FALSE(prompts.prompt->errors.empty());
    EXPECT_EQ(prompts.prompt->errors.back(), QStringLiteral("分隔字符串不能为空。"));
    EXPECT_TRUE(CreateCurrentHdgs()->MachineName.isEmpty());
    // Neither start nor end time.
    TypeSiemensColumns(&form);
    Child<QCheckBox>(&form, "CheckBoxHDZZSJ")->setChecked(false);
    form.SaveHdgs();
    EXPECT_TRUE(Told(QStringLiteral("起始时间和终止时间不能同时不选!")));
}

TEST_F(GuiFormatEditor, ClicksIntoTheRawLinesAnswerWithColumnsAndSeparators)
{
    Tfrmhuadangeshi form;
    form.AddRawLine(QStringLiteral("10.04.1923:19:06  2   104"));
    form.AddRawLine(QStringLiteral("a|b|c"));
    TypeSiemensColumns(&form);
    EXPECT_EQ(form.ClickHint(0, 19), QStringLiteral("字符位于第 20 列。"));
    TypeAvayaFields(&form);
    SetText(&form, "EditSeparator", QStringLiteral("|"));
    EXPECT_EQ(form.ClickHint(1, 2), QStringLiteral("字符位于第 2 个分隔符字符串之前。"));
    SetText(&form, "EditSeparator", QString());
    EXPECT_EQ(form.ClickHint(1, 2), QString());
    EXPECT_TRUE(Told(QStringLiteral("请指定分隔符字符串。")));
    // The memo keeps at most 101 lines.
    for (int i = 0; i < 150; ++i)
        form.AddRawLine(QStringLiteral("line %1").arg(i));
    EXPECT_EQ(vexotest::Find<QPlainTextEdit>(form, "MemoHDShuJu")->document()->blockCount(), 101);
    EXPECT_EQ(vexotest::Find<QPlainTextEdit>(form, "MemoHDShuJu")->document()->lastBlock().text(),
              QStringLiteral("line 149"));
    // The data lamp lights once per 40 ms at most.
    form.DataArrived();
    EXPECT_TRUE(form.LampLit());
    EXPECT_TRUE(WaitFor([&] { return !form.LampLit(); }, 2000));
}

TEST_F(GuiFormatEditor, SmallWindowsOfTheEditor)
{
    Tfrmhuadangeshi form;
    form.LoadSampleFile(SampleFile(dir, "avaya", AvayaLines()));
    TypeAvayaFields(&form);
    SaveAs(form, QStringLiteral("Avaya"));
    ASSERT_TRUE(form.Saved());
    // Call types: added, kind and billed flag set, saved into pbx.xml and the registry.
    {
        OnModal answer5([](QWidget *modal) {
            auto *w = qobject_cast<TfrmPbxCallType *>(modal);
            ASSERT_NE(w, nullptr);
            w->AddType();
            vexotest::Find<QTableWidget>(w, "StringGrid1")->item(0, 0)->setText(QStringLiteral("I"));
            w->SetKind(0, 1);
            w->ToggleBilled(0);
            vexotest::Find<QTableWidget>(w, "StringGrid1")->item(0, 3)->setText(QStringLiteral("来话"));
            w->resize(560, 300);
            Grab(w, QStringLiteral("call-types"));
            w->SaveAndClose();
        });
        form.EditCallTypes();
    }
    {
        TPBXCallType types;
        ASSERT_EQ(types.Count(), 1);
        EXPECT_EQ(types.GetItem(0)->strCallTypeId, QStringLiteral("I"));
        EXPECT_EQ(types.GetItem(0)->callType, 1);
        EXPECT_FALSE(types.GetItem(0)->BCount);
    }
    // Call rights: a level without description blocks adding and saving.
    {
        OnModal answer6([](QWidget *modal) {
            auto *w = qobject_cast<TfrmPBXCallRight *>(modal);
            ASSERT_NE(w, nullptr);
            w->AddRight();
            EXPECT_THROW(w->AddRight(), Exception);
            EXPECT_THROW(w->SaveAndClose(), Exception);
            vexotest::Find<QTableWidget>(w, "StringGrid1")->item(0, 0)->setText(QStringLiteral("3"));
            vexotest::Find<QTableWidget>(w, "StringGrid1")->item(0, 1)->setText(QStringLiteral("国内长途"));
            Grab(w, QStringLiteral("call-rights"));
            w->SaveAndClose();
        });
        form.EditCallRights();
    }
    EXPECT_EQ(form.Format()->CallRights().Count(), 1);
    // Command options: letters in an interval store 1; a cancelled dialog changes nothing.
    {
        OnModal answer7([](QWidget *modal) {
            SetText(modal, "EditCmdBeginSendHd", QStringLiteral("  0x1B 0x40"));
            SetText(modal, "EditCmdInterval", QStringLiteral("zz"));
            Grab(modal, QStringLiteral("pbx-command-options"));
            Click(modal, "btnOk");
        });
        form.EditCmdOpt();
    }
    {
        auto current = CreateCurrentHdgs();
        EXPECT_EQ(current->CmdOpt.cmdBeginSendHd, QStringLiteral("0x1B 0x40"));
        EXPECT_EQ(current->CmdOpt.cmdInterval, 1);
    }
    // The separator picker refuses 0 and takes a typed number.
    {
        OnModal answer8([](QWidget *modal) {
            auto *w = qobject_cast<TfrmSelHuanHangChar *>(modal);
            ASSERT_NE(w, nullptr);
            vexotest::Find<QComboBox>(w, "ComboHuanHangChar")->setCurrentText(QStringLiteral("0"));
            w->Confirm();
            EXPECT_TRUE(w->isVisible());
            vexotest::Find<QComboBox>(w, "ComboHuanHangChar")->setCurrentText(QStringLiteral("13"));
            Grab(w, QStringLiteral("separator-picker"));
            w->Confirm();
        });
        form.SelHuanHang();
    }
    EXPECT_TRUE(Told(QStringLiteral("系统禁止使用 0 作为换行符！")));
    EXPECT_EQ(CreateCurrentHdgs()->HuanHang, 13);
    EXPECT_FALSE(form.Saved());
}

// --- the file test on the running chain ---------------------------------------------------------------------

class GuiFormatFileTest : public CaptureDbTest {};

TEST_P(GuiFormatFileTest, FeedsTheChainOnlyAfterTheBillingConfirmation)
{
    QTemporaryDir dir;
    const QList<QByteArray> lines = AvayaLines().mid(1, 20);
    const QSet<QString> expected = ExpectedCalls(lines);
    const QString file = SampleFile(dir, "avaya", lines);
    UseRecvStyle(rsTcpClient); // no exchange: only the file feeds the chain
    StartPbxThreads();
    ASSERT_TRUE(WaitFor([] { return g_HdExtractThread.load() != nullptr; }));
    Tfrmhuadangeshi form;
    Tfrmhuadangeshi::SetFileChooser(
        [file](QWidget *, const QString &, const QString &, const QString &, bool) { return file; });
    // "否": parsed and shown, nothing stored. One call received afterwards is the sign: the chain takes
    // its lines in order, so once it is handled nothing of the file can come after it.
    prompts->prompt->answers = {false};
    {
        OnModal answer9([](QWidget *modal) { Click(modal, "btnClose"); });
        form.FileTest();
    }
    EXPECT_EQ(form.ParsedLines().size(), lines.size());
    const QList<QByteArray> marker = AvayaLines().mid(60, 1);
    ASSERT_FALSE(ExpectedCalls(marker).intersects(expected));
    const QByteArray markerBytes = marker.first() + "\r\n";
    HandOnReceivedBytes(markerBytes.constData(), markerBytes.size());
    ASSERT_TRUE(HandledThrough(markerBytes.size()));
    EXPECT_EQ(StoredCalls() + RejectedCalls(), 1);
    // "是": fed into the chain, billed and stored like received calls.
    prompts->prompt->answers = {true};
    form.FileTest();
    EXPECT_TRUE(prompts->prompt->questions.back().contains(QStringLiteral("计费")));
    ASSERT_TRUE(WaitFor([&] { return StoredCalls() + RejectedCalls() >= expected.size() + 1; }, 60000));
    ASSERT_TRUE(WaitFor([] { return !JfThreadExists(QStringLiteral("TFileReadThread")); }));
    Tfrmhuadangeshi::SetFileChooser(nullptr);
    StopAllJfThreads();
    EXPECT_EQ(StoredCalls() + RejectedCalls(), expected.size() + 1);
    // Without a running chain the calls cannot be billed: said, nothing started.
    prompts->prompt->answers = {true};
    Tfrmhuadangeshi::SetFileChooser(
        [file](QWidget *, const QString &, const QString &, const QString &, bool) { return file; });
    form.FileTest();
    Tfrmhuadangeshi::SetFileChooser(nullptr);
    EXPECT_FALSE(JfThreadExists(QStringLiteral("TFileReadThread")));
    bool toldNotRunning = false;
    for (const auto &m : prompts->prompt->told)
        toldNotRunning |= m.text.contains(QStringLiteral("计费线程没有运行"));
    EXPECT_TRUE(toldNotRunning);
}

namespace {

// The main window as the chain's status messages reach it: the texts for its record-format panel.
class StatusPanel : public QMainWindow {
public:
    QStringList texts;

protected:
    bool event(QEvent *e) override
    {
        if (int(e->type()) == WM_QV_STATUSTEXT) {
            texts << static_cast<TqvMessageEvent *>(e)->LParam.toString();
            return true;
        }
        return QMainWindow::event(e);
    }
};

class GuiFormatChain : public CaptureDbTest {
protected:
    void SetUp() override
    {
        CaptureDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        InstallCaptureChain(); // the editor restarts the chain through the thread control
    }
    void TearDown() override
    {
        StopAllJfThreads();
        SetJfThreadControl(nullptr);
        CaptureDbTest::TearDown();
    }
};

} // namespace

TEST_P(GuiFormatChain, ChoosingAnotherFormatWhileCallsArriveLosesNoneAndARestartKeepsTheFormatInUse)
{
    StatusPanel main;
    // Two saved formats: the Avaya one is in use; the other reads fields between semicolons.
    {
        ThdgsOfSep avaya;
        SetAvaya(avaya);
        avaya.HdFieldExtractStyle = hesBySeparator;
        avaya.MachineName = QStringLiteral("Avaya IP Office");
        ASSERT_TRUE(avaya.SaveToLibrary(avaya.MachineName));
        ASSERT_TRUE(avaya.SaveToRegistry());
        ThdgsOfSep semicolons;
        SetAvaya(semicolons);
        semicolons.FieldSeparator = QStringLiteral(";");
        semicolons.HdFieldExtractStyle = hesBySeparator;
        semicolons.MachineName = QStringLiteral("分号分隔");
        ASSERT_TRUE(semicolons.SaveToLibrary(semicolons.MachineName));
    }
    const QList<QByteArray> lines = AvayaLines().mid(1);
    const QSet<QString> expected = ExpectedCalls(lines);
    ASSERT_GT(expected.size(), 150);
    int port = StartTcpServerChain();
    ASSERT_GT(port, 0);
    // The status bar's record-format panel names the format in use.
    ASSERT_TRUE(WaitFor([&] { return !main.texts.isEmpty(); }));
    EXPECT_EQ(main.texts.last(), QStringLiteral("Avaya IP Office"));
    TcpExchange exchange;
    ASSERT_TRUE(exchange.Connect(port));
    exchange.Send(lines.mid(0, 80));

    Tfrmhuadangeshi form;
    form.resize(1100, 760);
    form.show();
    {
        OnModal choose([](QWidget *modal) {
            SetText(modal, "EditFind", QStringLiteral("分号"));
            Click(modal, "btnOk");
        });
        form.LoadHdgs();
    }
    EXPECT_EQ(form.Format()->MachineName, QStringLiteral("分号分隔"));
    EXPECT_EQ(Child<QLineEdit>(&form, "EditSeparator")->text(), QStringLiteral(";"));
    EXPECT_FALSE(form.Saved()); // shown, not in use
    EXPECT_EQ(CreateCurrentHdgs()->MachineName, QStringLiteral("Avaya IP Office"));
    Grab(&form, QStringLiteral("format-editor-chosen-not-in-use"));
    // Calls go on arriving (on the port in use; a restarted chain would listen on another one).
    if (exchange.Socket().state() != QAbstractSocket::ConnectedState) {
        ASSERT_TRUE(
            WaitFor([] { return g_TcpServerRecvThread.load() && g_TcpServerRecvThread.load()->ListenPort() > 0; }));
        ASSERT_TRUE(exchange.Connect(g_TcpServerRecvThread.load()->ListenPort()));
    }
    exchange.Send(lines.mid(80));
    ASSERT_TRUE(HandledThrough(exchange.Sent()));
    EXPECT_EQ(StoredCalls() + RejectedCalls(), expected.size()) << comm->All().toStdString();
    EXPECT_TRUE(KeptUnparsedLines().isEmpty());
    EXPECT_FALSE(main.texts.contains(QStringLiteral("分号分隔")));

    // A restart keeps the format in use.
    StopAllJfThreads();
    const qsizetype shown = main.texts.size();
    port = StartTcpServerChain();
    ASSERT_GT(port, 0);
    EXPECT_EQ(CreateCurrentHdgs()->MachineName, QStringLiteral("Avaya IP Office"));
    ASSERT_TRUE(WaitFor([&] { return main.texts.size() > shown; }));
    EXPECT_EQ(main.texts.last(), QStringLiteral("Avaya IP Office"));

    // Saved for use: the chain parses with it and the panel follows.
    {
        OnModal name([](QWidget *modal) {
            SetText(modal, "EditNewHdgsName", QStringLiteral("分号分隔"));
            Click(modal, "btnOk");
        });
        form.SaveHdgs();
    }
    EXPECT_TRUE(form.Saved());
    EXPECT_EQ(CreateCurrentHdgs()->MachineName, QStringLiteral("分号分隔"));
    ASSERT_TRUE(WaitFor([&] { return main.texts.last() == QStringLiteral("分号分隔"); }));
    StopAllJfThreads();
    ExpectExactlyOnce(expected);
}

INSTANTIATE_TEST_SUITE_P(Db, GuiFormatChain, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);
INSTANTIATE_TEST_SUITE_P(Pg, GuiFormatChain, ::testing::Values(CoreBackend::Postgres), CoreBackendName);

TEST(FileReadThread, DoneTextGivesTimeAndLines)
{
    EXPECT_EQ(TFileReadThread::DoneText(3723000, 17),
              QStringLiteral("文件数据处理完毕, 共耗时 01:02:03 ,处理数据行数：17 行。"));
}

INSTANTIATE_TEST_SUITE_P(Db, GuiFormatFileTest, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);
INSTANTIATE_TEST_SUITE_P(Pg, GuiFormatFileTest, ::testing::Values(CoreBackend::Postgres), CoreBackendName);

// The time picker of the time-band columns writes "hh:mm:ss" into the field, putting the data set into edit.
TEST_P(GuiFormatFileTest, TimePickerWritesTheTimeOfDayIntoTheField)
{
    g_SqlFunc->ExecSql(QStringLiteral("delete from SjdYouHui"));
    g_SqlFunc->ExecSql(
        QStringLiteral("insert into SjdYouHui (AreaCode, QSSJ, ZZSJ, XiShu) values ('0', '8:30:00', '', 0.5)"));
    TADOQuery q(dm->ADOConnection.get());
    q.SQL.SetText(QStringLiteral("select * from SjdYouHui"));
    q.Open();
    TField *start = q.FieldByName(QStringLiteral("QSSJ"));
    start->SetDisplayLabel(QStringLiteral("起始时间"));
    {
        TfrmSelTime picker(nullptr, start);
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("请选择起始时间"));
        EXPECT_EQ(vexotest::Find<TqvDateTimePicker>(picker, "DateTimePicker1")->dateTime().time(), QTime(8, 30, 0));
        EXPECT_EQ(vexotest::Find<TqvDateTimePicker>(picker, "DateTimePicker1")->dateTime().date(),
                  QDate::currentDate());
        picker.show();
        Grab(&picker, QStringLiteral("time-picker"));
        picker.Confirm();
    }
    EXPECT_EQ(q.State(), dsEdit);
    EXPECT_EQ(start->Text(), QStringLiteral("08:30:00")); // two digits per part
    TField *end = q.FieldByName(QStringLiteral("ZZSJ"));
    TfrmSelTime picker(nullptr, end);
    EXPECT_EQ(vexotest::Find<TqvDateTimePicker>(picker, "DateTimePicker1")->dateTime().time(),
              QTime(0, 0, 0)); // an empty field opens at midnight
    vexotest::Find<TqvDateTimePicker>(picker, "DateTimePicker1")->setTime(QTime(23, 59, 59));
    picker.Confirm();
    EXPECT_EQ(end->Text(), QStringLiteral("23:59:59"));
    q.Cancel();
}
