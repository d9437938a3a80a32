// The main menu's "当日结帐对象" and "当日结帐方式明细表": each asks a day; cancelled, nothing opens;
// confirmed, the preview shows the stays checked out on that day, and the report is gone when it closes.
#include "core/UqvSubsystemLinks.h"
#include "reports/UPJzStyleMasterDetail.h"
#include "reports/UReportLinks.h"
#include "reports/UpJDDXMasterDetail.h"
#include "reports/UpfrmPreview.h"
#include "tests/reports/MasterDetailReportSeed.h"
#include "tests/support/ModalSteps.h"
#include "ui/html/UfrmSelectDate.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace mdseed;

namespace {

// Runs two menu commands against a seeded house, with the answers to their windows arranged
// beforehand. AnswerDate and ClosePreview register steps that wait for a window, so both must be
// called before the command that opens it. The steps leave what they saw in the fixture's fields,
// and the test reads them after the command returns. Because shown shares ownership of the report,
// it has to be reset before the report's global pointer can be expected to be null.
class GuiMasterDetailMenu : public MasterDetailReportTest {
protected:
    // Answers the next day dialog, as a step of the test (tests/support/ModalSteps.h): the day, or cancel when
    // invalid.
    void AnswerDate(const QDate &day)
    {
        vexotest::OnNextWindowWhere([](QWidget *w) { return w == FrmSelectDate(); },
                                    [this, day](QWidget *) {
                                        // The title is read before either button is clicked, while
                                        // the dialog is certain to be there.
                                        asked = FrmSelectDate()->windowTitle();
                                        if (!day.isValid())
                                            return FrmSelectDate()->btnCancel->click();
                                        FrmSelectDate()->DatePicker->setDate(day);
                                        FrmSelectDate()->btnOk->click();
                                    });
    }
    // Closes the next preview once laid out, as a step of the test, noting its report.
    void ClosePreview(const QString &png)
    {
        vexotest::OnNextWindowWhere([this](QWidget *w) { return polling && qobject_cast<Tpfrmpreview *>(w); },
                                    [this, png](QWidget *w) {
                                        auto *p = qobject_cast<Tpfrmpreview *>(w);
                                        // Layout is completed first, so the saved picture shows
                                        // the finished pages.
                                        p->FinishLayout();
                                        shown = p->Report();
                                        // Both globals are noted while the preview is open,
                                        // because the test expects them to be null once the report
                                        // is gone.
                                        jddxDuring = pJDDXMasterDetail;
                                        styleDuring = pJzStyleMasterDetail;
                                        p->resize(1200, 800);
                                        rpttest::SaveGrab(p, png);
                                        p->close();
                                    });
    }
    QString asked;
    bool polling = true;
    std::shared_ptr<TqvReport> shown;
    TPJDDXMasterDetail *jddxDuring = nullptr;
    TPJzStyleMasterDetail *styleDuring = nullptr;
};

} // namespace

TEST_P(GuiMasterDetailMenu, TheDaysMenuItemsAskADayAndShowItsCheckOuts)
{
    SeedHouse();
    TqvSubsystemLinks links;
    InstallReportLinks(links);
    // A name that is not installed yields an empty function, which the assertions below catch
    // before anything is called.
    const auto jddx = links.MenuCommands.value(QStringLiteral("NDrJzJddx"));
    const auto style = links.MenuCommands.value(QStringLiteral("NDrJzStyleMasterDetail"));
    ASSERT_TRUE(jddx);
    ASSERT_TRUE(style);

    // Cancelled: nothing opens.
    AnswerDate(QDate());
    // A default QDate is invalid, which AnswerDate takes as the request to cancel.
    jddx(nullptr);
    EXPECT_TRUE(asked.contains(QStringLiteral("当日结帐对象"))) << asked.toStdString();
    EXPECT_EQ(shown, nullptr);

    AnswerDate(QDate(2024, 6, 10));
    ClosePreview(QStringLiteral("rpt-menu-jddx"));
    jddx(nullptr);
    ASSERT_NE(shown, nullptr);
    auto *report = dynamic_cast<TPJDDXMasterDetail *>(shown.get());
    ASSERT_NE(report, nullptr);
    // Compares addresses: during the preview the global pointed to this very report and not to a
    // second instance.
    EXPECT_EQ(jddxDuring, report);
    EXPECT_EQ(report->ConditionText, QStringLiteral("结帐日期为2024-06-10"));
    // The single day chosen becomes a range that includes both ends, from 00:00:00 to 23:59:59 of
    // 2024-06-10.
    EXPECT_EQ(report->Option.FromTime, At("2024-06-10 00:00:00"));
    EXPECT_EQ(report->Option.ToTime, At("2024-06-10 23:59:59"));
    EXPECT_EQ(report->Groups(), (std::vector<int>{0, 7}));
    // Releases the test's own share of the report; while it is held the report cannot be
    // destroyed.
    shown.reset();
    // Deletions requested with deleteLater wait for the event loop, so they are carried out here
    // before the global is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(pJDDXMasterDetail, nullptr);

    // Emptied so that the title check below cannot be met by the text left from the first dialog.
    asked.clear();
    AnswerDate(QDate(2024, 6, 10));
    ClosePreview(QStringLiteral("rpt-menu-jzstyle"));
    style(nullptr);
    EXPECT_TRUE(asked.contains(QStringLiteral("当日结帐方式明细"))) << asked.toStdString();
    auto *byStyle = dynamic_cast<TPJzStyleMasterDetail *>(shown.get());
    // Also catches a preview that never opened, since shown was reset above and the cast of null
    // is null.
    ASSERT_NE(byStyle, nullptr);
    EXPECT_EQ(styleDuring, byStyle);
    // This condition text has a space before the date, which the first report's text does not.
    EXPECT_EQ(byStyle->ConditionText, QStringLiteral("结帐日期为 2024-06-10"));
    EXPECT_EQ(byStyle->Keys.size(), 2);
    shown.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(pJzStyleMasterDetail, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Gui, GuiMasterDetailMenu, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);
