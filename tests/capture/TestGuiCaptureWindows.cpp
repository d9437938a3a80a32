// The communication window and the live call page: what they show (a call the store refused shown as refused),
// and pictures of both during a real stream (saved when $VEXO_UI_SNAPSHOT_DIR is set).
#include "capture/URawDataSaveThread.h"
#include "capture/USerialThread.h"
#include "capture/forms/UfrmHuaDanLiuShui.h"
#include "capture/forms/Ufrmcomminfo.h"
#include "tests/capture/CaptureTestSupport.h"
#include "tests/support/WindowControls.h"

#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>

using namespace capturetest;

namespace {

// Drives both windows, first by direct calls and then from the receiving end. The direct tests add
// reports and calls themselves and count lines, rows and texts. The stream tests write exchange
// lines into a pseudo-terminal that stands in for the serial port, and the running threads turn
// them into rows on the page. They build the page before the threads start, wait for the channel
// before writing, and stop the threads before destroying the page. The processed count outlives
// each page, so tests compare it with a value read beforehand.
void Snapshot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("VEXO_UI_SNAPSHOT_DIR");
    if (!dir.isEmpty() && widget)
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Runs several passes so that work queued by one handler, such as a repaint, is done before the
// caller checks. It does not wait: what another thread has yet to send needs WaitFor.
void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST(GuiCommInfo, KeepsTheLast34ReportsInTheirColours)
{
    TfrmCommInfo form;
    // The window makes itself known on construction; PostCommInfo below is given no window and
    // still reaches this one.
    EXPECT_EQ(FrmCommInfo(), &form);
    QTextEdit *edit = form.findChild<QTextEdit *>(QStringLiteral("RichEditMsg"));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(form.findChild<QLabel *>(QStringLiteral("PanelTitle")), nullptr);
    EXPECT_EQ(edit->document()->blockCount(), 1); // one empty line to begin with
    // A posted report arrives through the event loop, hence the Pump; the direct AddInfo calls
    // further down need none.
    PostCommInfo(QStringLiteral("串口接收线程启动。 "));
    Pump();
    // One report is three lines (time, text, dashes), so the empty first line plus 3 makes 4.
    EXPECT_EQ(edit->document()->blockCount(), 4);
    EXPECT_TRUE(edit->document()->findBlockByNumber(1).text().startsWith(QStringLiteral("更新时间：")));
    EXPECT_EQ(edit->document()->findBlockByNumber(3).text(), QString(34, QLatin1Char('-')));
    // With the posted report this makes 41. The limit keeps 34 of them, numbers 6 to 39, and only
    // the last one has the error colour.
    for (int i = 0; i < 40; ++i)
        form.AddInfo(QStringLiteral("报告 %1").arg(i), i == 39 ? kCommColorError : kCommColorNormal);
    EXPECT_EQ(edit->document()->blockCount(), 102);
    EXPECT_EQ(edit->document()->findBlockByNumber(1).text(), QStringLiteral("报告 6"));
    // An error report is yellow on teal.
    const QTextBlock last = edit->document()->findBlockByNumber(100);
    EXPECT_EQ(last.text(), QStringLiteral("报告 39"));
    EXPECT_EQ(last.begin().fragment().charFormat().foreground().color(), QColor(255, 255, 0));
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(0, 128, 128));
    // Empty texts still add their three lines.
    form.AddInfo(QString(), kCommColorNormal);
    EXPECT_EQ(edit->document()->blockCount(), 102);
}

TEST(GuiCommInfo, LinesAreDroppedWithoutTheWindow)
{
    // Posted before any window exists, this report must be lost rather than held back: the window
    // opened afterwards still has just its one empty line.
    PostCommInfo(QStringLiteral("nobody listens"));
    Pump();
    TfrmCommInfo form;
    Pump();
    EXPECT_EQ(vexotest::Find<QTextEdit>(form, "RichEditMsg")->document()->blockCount(), 1);
}

TEST(GuiLivePage, RowsAreLimitedAndTheCountGoesOnAcrossPages)
{
    // Earlier tests in the same process may have counted calls already, so the label is checked
    // against this starting value, not against zero.
    const qint64 before = TfrmHuaDanLiuShui::ProcessedCount();
    auto page = std::make_unique<TfrmHuaDanLiuShui>(nullptr, false);
    QTreeWidget *list = page->findChild<QTreeWidget *>(QStringLiteral("ListView1"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->headerItem()->text(8), QStringLiteral("话费（元）"));
    for (const char *name : {"btnChaXunHuaDan", "btnHuaFeiTongJi", "btnYongHuChaXun", "btnKongZhiMianBan"})
        EXPECT_NE(page->findChild<QPushButton *>(QLatin1String(name)), nullptr) << name;
    TRatedHd call;
    call.m_zj = QStringLiteral("8201");
    call.m_bj = QStringLiteral("01088886666");
    call.AreaName = QStringLiteral("北京市");
    call.m_qssj = QDateTime(QDate(2024, 3, 1), QTime(8, 0, 5));
    call.m_strThsc = QStringLiteral("00:01:05");
    call.m_strFxs = QStringLiteral("1.00");
    call.m_huafei = 1.5;
    const int limit = page->RowLimit();
    // One call more than the limit: the list stays at the limit while the label counts every call,
    // including the one that no longer has a row.
    for (int i = 0; i < limit + 1; ++i)
        page->AddCall(call);
    EXPECT_EQ(list->topLevelItemCount(), limit);
    EXPECT_EQ(list->topLevelItem(0)->text(8), QStringLiteral("￥1.50"));
    EXPECT_EQ(list->topLevelItem(0)->text(5), QStringLiteral("2024-03-01 08:00:05"));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("TextHuaDanShu"))->text(), QString::number(before + limit + 1));
    // The list widget goes with its page, so the pointer is fetched again from the new page before
    // its next use.
    page.reset();
    page = std::make_unique<TfrmHuaDanLiuShui>(nullptr, false);
    page->AddCall(call);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("TextHuaDanShu"))->text(), QString::number(before + limit + 2));
    // A charge as every call list shows it: to the fen, halves away from zero.
    list = page->findChild<QTreeWidget *>(QStringLiteral("ListView1"));
    // 1.005 is stored in binary as slightly less than 1.005, so rounding the raw value would give
    // 1.00. Rounding 0.33495 first to 0.335 and then to the fen would give 0.34. Both short cuts
    // fail here.
    for (const auto &[money, shown] :
         {std::pair{1.005, "￥1.01"}, std::pair{0.33495, "￥0.33"}, std::pair{0.124, "￥0.12"}}) {
        call.m_huafei = money;
        page->AddCall(call);
        EXPECT_EQ(list->topLevelItem(list->topLevelItemCount() - 1)->text(8), QString::fromUtf8(shown)) << money;
    }
}

// A suite name of its own lets the instantiation below choose the backends for this test alone.
class GuiLiveStream : public CaptureDbTest {};

TEST_P(GuiLiveStream, TheLivePageShowsARealStream)
{
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    InsertUser(ratingtest::User(QStringLiteral("217"), QStringLiteral("8217"), QStringLiteral("客房部"), QString()));
    UseSerialPort(pty.Name());
    comm.reset(); // the window takes the status lines
    auto page = std::make_unique<TfrmHuaDanLiuShui>(nullptr, false);
    page->resize(1280, 760);
    page->show();
    StartPbxThreads();
    // The pointer is null until the thread exists, so it is tested before ChannelUp; writing
    // begins only once the port is being served.
    ASSERT_TRUE(WaitFor([] { return g_SerialThread.load() && g_SerialThread.load()->ChannelUp(); }));
    const QList<QByteArray> lines = AvayaLines().mid(1, 45);
    for (const QByteArray &l : lines)
        pty.Write(l + "\r\n");
    QTreeWidget *list = vexotest::Find<QTreeWidget>(page, "ListView1");
    // Thirty rows are enough for the picture; the test does not ask for a row from each of the 45
    // lines.
    ASSERT_TRUE(WaitFor([&] { return list->topLevelItemCount() >= 30; }));
    Pump();
    Snapshot(page.get(), QStringLiteral("live-call-page"));
    Snapshot(FrmCommInfo(), QStringLiteral("comm-info"));
    // An untouched window has one line and a single report makes four, so more than 3 means that
    // at least one status report arrived.
    EXPECT_GT(vexotest::Find<QTextEdit>(FrmCommInfo(), "RichEditMsg")->document()->blockCount(), 3);
    StopAllJfThreads();
    page.reset();
    // The test never creates the communication window itself: it comes with the live page and must
    // go with it.
    EXPECT_EQ(FrmCommInfo(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Db, GuiLiveStream, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);

class GuiLivePageRefusals : public CaptureDbTest {};

// Calls the store refuses (a called number longer than its column, a caller longer than its column) reach
// the rejected-records file, no list and no bill: the live page shows them as refused, with the reason under
// each, and counts only the stored calls as processed.
TEST_P(GuiLivePageRefusals, ACallTheStoreRefusedIsShownRefusedWithItsReasonAndNotCounted)
{
    Pty pty;
    ASSERT_TRUE(pty.Ok());
    InstallCaptureChain(); // the rating side's notices go to the communication window
    InsertUser(ratingtest::User(QStringLiteral("217"), QStringLiteral("8217"), QStringLiteral("客房部"), QString()));
    // If the sample were too short, value() would give an empty line, and the field count check
    // below would stop the test before any field is read.
    const QByteArray line = AvayaLines().value(3); // 217 calls 600988600
    const QList<QByteArray> fields = line.split(',');
    ASSERT_GT(fields.size(), 6);
    ASSERT_EQ(fields[3], "217");
    ASSERT_EQ(fields[5], "600988600");
    // The line with its start moved on by `minute` minutes and the caller and called number given.
    const auto call = [&](int minute, const QByteArray &caller, const QByteArray &called) {
        QList<QByteArray> f = fields;
        // Read and written in the same layout, so the line stays parsable: 2017/07/01 08:30:22
        // moved on by 3 minutes becomes 2017/07/01 08:33:22.
        f[0] = QDateTime::fromString(QString::fromLatin1(f[0]), QStringLiteral("yyyy/MM/dd HH:mm:ss"))
                   .addSecs(60 * minute)
                   .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))
                   .toLatin1();
        f[3] = caller;
        f[5] = called;
        return f.join(',');
    };
    // 3 + 117 = 120 characters against a column of 100, and 60 against a column of 50; the
    // expected reasons below quote these numbers, so change them together.
    const QByteArray longCalled = "010" + QByteArray(117, '6'), longCaller(60, '8');
    UseSerialPort(pty.Name());
    comm.reset(); // the window takes the status lines
    const qint64 before = TfrmHuaDanLiuShui::ProcessedCount();
    auto page = std::make_unique<TfrmHuaDanLiuShui>(nullptr, false);
    page->resize(1280, 760);
    page->show();
    StartPbxThreads();
    ASSERT_TRUE(WaitFor([] { return g_SerialThread.load() && g_SerialThread.load()->ChannelUp(); }));
    // The refused calls stand between two good ones, so the last row also proves that a refusal
    // does not hold up the calls after it. The first and last differ only in their start time.
    for (const QByteArray &l : {call(0, "217", "600988600"), call(1, "217", longCalled),
                                call(2, longCaller, "600988600"), call(3, "217", "600988600")})
        pty.Write(l + "\r\n");
    QTreeWidget *list = vexotest::Find<QTreeWidget>(page, "ListView1");
    ASSERT_TRUE(WaitFor([&] { return list->topLevelItemCount() >= 4; }));
    Pump();
    Snapshot(page.get(), QStringLiteral("live-call-page-refused"));
    EXPECT_EQ(StoredCalls(), 2);
    EXPECT_EQ(RejectedCalls(), 2);

    const QColor refusedColour(255, 255, 0); // the communication window's error colour
    const struct {
        const char *caller;
        QByteArray called;
        const char *reason; // empty: stored
    } rows[] = {
        {"217", "600988600", ""},
        {"217", longCalled, "\"callNum\" 最多只能有 100 个字符，这里有 120 个。"},
        {"888888888888888888888888888888888888888888888888888888888888", "600988600",
         "\"PhoneNum\" 最多只能有 50 个字符，这里有 60 个。"},
        {"217", "600988600", ""},
    };
    // The wait above accepts more than four rows, this does not. It has to be an ASSERT because
    // topLevelItem returns null past the end and the loop uses each row unchecked.
    ASSERT_EQ(list->topLevelItemCount(), int(std::size(rows)));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(i);
        const QTreeWidgetItem *row = list->topLevelItem(i);
        EXPECT_EQ(row->text(0), QString::fromLatin1(rows[i].caller));
        EXPECT_EQ(row->text(3), QString::fromLatin1(rows[i].called));
        if (!*rows[i].reason) {
            EXPECT_TRUE(row->text(8).startsWith(QStringLiteral("￥"))) << row->text(8).toStdString();
            EXPECT_EQ(row->childCount(), 0);
            // A stored call must not carry the refusal colour, or the two kinds could not be told
            // apart.
            EXPECT_NE(row->foreground(8).color(), refusedColour);
            continue;
        }
        EXPECT_EQ(row->text(8), QStringLiteral("未保存"));
        EXPECT_EQ(row->foreground(0).color(), refusedColour);
        ASSERT_EQ(row->childCount(), 1);
        const QTreeWidgetItem *reason = row->child(0);
        // The reason runs across all columns, so its length is not bound to the width of the first
        // one.
        EXPECT_TRUE(reason->isFirstColumnSpanned());
        EXPECT_TRUE(row->isExpanded());
        EXPECT_TRUE(reason->text(0).startsWith(QStringLiteral("未保存：追加话单时出错")))
            << reason->text(0).toStdString();
        // Only the beginning and the end of the reason are fixed; the text between them is left
        // open.
        EXPECT_TRUE(reason->text(0).endsWith(QString::fromUtf8(rows[i].reason))) << reason->text(0).toStdString();
        // The same reason is the tooltip on the called number, so it can be read from the call's
        // own row as well.
        EXPECT_EQ(row->toolTip(3), reason->text(0));
        EXPECT_EQ(reason->foreground(0).color(), refusedColour);
    }
    // Only the stored calls count as processed.
    EXPECT_EQ(vexotest::Find<QLabel>(page, "TextHuaDanShu")->text(), QString::number(before + 2));
    StopAllJfThreads();
    page.reset();
}

INSTANTIATE_TEST_SUITE_P(Db, GuiLivePageRefusals, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);
// The expected reasons are one set of texts for both backends, so a refusal has to read the same
// whichever database is behind it.
INSTANTIATE_TEST_SUITE_P(Pg, GuiLivePageRefusals, ::testing::Values(CoreBackend::Postgres), CoreBackendName);

} // namespace
