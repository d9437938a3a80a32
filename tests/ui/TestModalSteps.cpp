// What a test does in a modal window cannot hold its program (tests/support/ModalSteps.h, WindowControls.h):
// a step types into a box once it has the focus and the dialog returns what was typed; a check that fails in
// a step, a box the focus never comes into, and a dialog nobody answers each end their test within seconds,
// naming the window, and the tests after them run on. The failing cases run in a second process of this
// program (planted there, skipped otherwise), whose output and times are read.
#include "tests/support/ModalSteps.h"
#include "tests/support/WindowControls.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// A small dialog as the program's are built: a name box and OK/Cancel.
class NameDialog : public QDialog {
public:
    NameDialog()
    {
        setObjectName(QStringLiteral("dlgName"));
        setWindowTitle(QStringLiteral("输入名称"));
        auto *layout = new QVBoxLayout(this);
        name = new QLineEdit(this);
        name->setObjectName(QStringLiteral("EditName"));
        layout->addWidget(name);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
    }
    QLineEdit *name;
};

// The planted cases run only in the second process that DeviceModalSteps starts.
bool Planted()
{
    return !qEnvironmentVariableIsEmpty("VEXO_PLANTED_MODAL");
}

} // namespace

TEST(GuiModalSteps, AStepTypesIntoTheBoxOnceItHasTheFocusAndTheDialogReturnsIt)
{
    NameDialog dialog;
    vexotest::OnNextModal([](QWidget *m) {
        vexotest::ClickAndType(vexotest::Find<QLineEdit>(m, "EditName"), QStringLiteral("前台 A"));
        vexotest::MouseClick(m, "btnOk");
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.name->text(), QStringLiteral("前台 A"));
}

// Planted: a check fails in the step; the dialog would wait for its OK for ever.
TEST(DeviceModalStepsPlanted, ACheckFailsInAStep)
{
    if (!Planted())
        GTEST_SKIP() << "planted for DeviceModalSteps";
    NameDialog dialog;
    vexotest::OnNextModal([](QWidget *m) {
        ASSERT_EQ(vexotest::Find<QLineEdit>(m, "EditName")->text(), QStringLiteral("已有名称")) << "planted";
        vexotest::MouseClick(m, "btnOk");
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

// Planted: the box the step types into can never take the focus.
TEST(DeviceModalStepsPlanted, TheFocusNeverComesIntoTheBox)
{
    if (!Planted())
        GTEST_SKIP() << "planted for DeviceModalSteps";
    NameDialog dialog;
    dialog.name->setEnabled(false);
    vexotest::OnNextModal([](QWidget *m) {
        vexotest::ClickAndType(vexotest::Find<QLineEdit>(m, "EditName"), QStringLiteral("前台 A"));
        vexotest::MouseClick(m, "btnOk");
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

// Planted: nothing answers the dialog.
TEST(DeviceModalStepsPlanted, NobodyAnswersTheDialog)
{
    if (!Planted())
        GTEST_SKIP() << "planted for DeviceModalSteps";
    NameDialog dialog;
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

// Each planted case in a second process, followed by the typing case: the planted one fails within its
// bound with a message naming the dialog, and the next one runs and passes.
TEST(DeviceModalSteps, AFailureInAModalWindowEndsItsTestWithinSecondsAndTheRunGoesOn)
{
    const struct {
        const char *test;
        const char *says;
        int boundMs; // the planted test's own time at most (the step's focus wait is 5 s, the watch's 2 s here)
    } cases[] = {
        {"ACheckFailsInAStep", "a check failed in a step in QDialog dlgName \"输入名称\"; closed QDialog dlgName",
         4000},
        {"TheFocusNeverComesIntoTheBox", "the focus did not come into EditName within 5 s (disabled)", 10000},
        {"NobodyAnswersTheDialog",
         "QDialog dlgName \"输入名称\" waited 2 s for input with no step of the test in it; it is closed", 7000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.test);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VEXO_PLANTED_MODAL"), QStringLiteral("1"));
        env.insert(QStringLiteral("VEXO_TEST_MODAL_SECONDS"), QStringLiteral("2"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        const QString planted = QStringLiteral("DeviceModalStepsPlanted.") + QLatin1String(c.test);
        const QString after =
            QStringLiteral("GuiModalSteps.AStepTypesIntoTheBoxOnceItHasTheFocusAndTheDialogReturnsIt");
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=") + planted + QLatin1Char(':') + after});
        ASSERT_TRUE(child.waitForStarted(30000));
        if (!child.waitForFinished(300000)) {
            child.kill();
            child.waitForFinished();
            FAIL() << "the planted run did not end";
        }
        const QString out = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(child.exitCode(), 1) << out.toStdString();
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.says))) << out.toStdString();
        const QRegularExpressionMatch failed =
            QRegularExpression(QStringLiteral("\\[  FAILED  \\] ") + QRegularExpression::escape(planted) +
                               QStringLiteral(" \\((\\d+) ms\\)"))
                .match(out);
        ASSERT_TRUE(failed.hasMatch()) << out.toStdString();
        EXPECT_LE(failed.captured(1).toInt(), c.boundMs) << out.toStdString();
        std::printf("%s failed after %s ms\n", c.test, failed.captured(1).toUtf8().constData());
        EXPECT_TRUE(out.contains(QStringLiteral("[       OK ] ") + after)) << out.toStdString();
    }
}
