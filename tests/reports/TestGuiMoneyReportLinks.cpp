// The main menu's consumption, deposit-style and payment-style commands: each is installed under its item
// name, asks the date where the report needs one and opens its report in the preview; a cancelled date
// opens nothing.
#include "core/UqvSubsystemLinks.h"
#include "reports/UReportLinks.h"
#include "reports/UpfrmPreview.h"
#include "reports/Uqvreportmgr.h"
#include "tests/reports/ReportStayDbTest.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/WindowControls.h"
#include "ui/html/UfrmSelectDate.h"

#include <QApplication>
#include <QTimer>

namespace {

class MoneyReportLinks : public ReportStayDbTest {
protected:
    // Runs the command, answering the date question (ok or cancel); the caption of the preview that opened.
    QString Run(const std::function<void(QWidget *)> &command, bool confirm = true)
    {
        QString title;
        vexotest::PollingStep poll([&] {
            if (FrmSelectDate() && FrmSelectDate()->isVisible()) {
                (confirm ? FrmSelectDate()->btnOk : FrmSelectDate()->btnCancel)->click();
                return;
            }
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<Tpfrmpreview *>(w); p && p->isVisible() && !p->Generating()) {
                    title = p->windowTitle();
                    vexotest::Click(p, "tbnClose");
                }
        });
        command(nullptr);
        poll.Stop();
        return title;
    }
};

} // namespace

TEST_P(MoneyReportLinks, EachMenuItemOpensItsReport)
{
    TqvSubsystemLinks links;
    InstallReportLinks(links);
    InsertDeposit(1, 100);
    for (const char *item :
         {"NZzDrXiaoFeiMasterDetail", "NYaJinStyleSum", "NYaJinStyleMingXi", "NFuKuanStyleSum", "NFuKuanStyleMingXi"}) {
        SCOPED_TRACE(item);
        ASSERT_TRUE(links.MenuCommands.contains(QString::fromLatin1(item)));
        EXPECT_FALSE(Run(links.MenuCommands.value(QString::fromLatin1(item))).isEmpty());
    }
    // A cancelled date opens nothing and leaves no work table.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed previews go
    QStringList before, after;
    dmConnect->ADOConnection->GetTableNames(before);
    EXPECT_TRUE(Run(links.MenuCommands.value(QStringLiteral("NFuKuanStyleSum")), false).isEmpty());
    EXPECT_TRUE(Run(links.MenuCommands.value(QStringLiteral("NYaJinStyleMingXi")), false).isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dmConnect->ADOConnection->GetTableNames(after);
    EXPECT_EQ(before.size(), after.size());
}

INSTANTIATE_TEST_SUITE_P(Gui, MoneyReportLinks, ::testing::Values(CoreBackend::Sqlite), CoreBackendName);
