// The check-in dialog keeps a sensible width whatever the names its combo boxes take from the database: with
// a settlement style and a paying organisation of 300 characters each (stored so by an older program) and
// both chosen, it fits a 1600 x 900 screen with 确认 and 取消 in view, and the boxes tell the whole name in
// their tool tip.
#include "tests/frontdesk/CheckInDbFixture.h"
#include "tests/support/WindowControls.h"

#include "frontdesk/forms/UfrmXiuGaiLvKeXinXi.h"
#include "tests/frontdesk/WindowGrab.h"
#include "ui/UDBCtrls.h"
#include "ui/Uqvcombobox.h"
#include "ui/html/Uqvhintwindow.h"

#include <QAbstractItemView>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class CheckInLongNames : public CheckInDbTest {};

// A name of 300 characters: an organisation's name repeated.
QString LongName(const QString &part)
{
    QString text;
    while (text.size() < 300)
        text += part;
    return text.left(300);
}

} // namespace

TEST_P(CheckInLongNames, TheDialogFitsTheScreenWithLongNamesInItsComboBoxes)
{
    InitializeHintUnit(); // as the program's start does: the combo boxes' rule is the application's
    const QString style = LongName(QStringLiteral("北京东方国际旅行社有限公司协议月结挂帐"));
    const QString payer = LongName(QStringLiteral("上海浦东新区会议展览服务中心第三分部"));
    // Stored as an older program stored them (the grids now stop at the column's length).
    Exec(QStringLiteral("insert into JzStyle (JzStyle) values ('%1')").arg(style));
    Exec(QStringLiteral("delete from CommonOption"));
    Exec(QStringLiteral("insert into CommonOption (jzDanWei) values ('个人\n%1')").arg(payer));
    OpenStays();
    bool checked = false;
    WhenShown([&] {
        auto *d = frmXiuGaiLvKeXinXi();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("安排散客房间"));
        auto *styleBox = vexotest::Find<TDBComboBox>(d, "DBComboBoxJzStyle");
        auto *payerBox = vexotest::Find<TDBComboBox>(d, "DBComboBoxJzDanWei");
        ASSERT_GE(styleBox->findText(style), 0);
        ASSERT_GE(payerBox->findText(payer), 0);
        vexotest::Pick(styleBox, style);
        vexotest::Pick(payerBox, payer);
        vexotest::PumpEvents();
        EXPECT_EQ(styleBox->currentText(), style);
        EXPECT_EQ(payerBox->currentText(), payer);

        // The dialog is no wider than it is with short names, and could not be made wider by them.
        for (const QSize size : {d->frameGeometry().size(), d->sizeHint(), d->minimumSizeHint()}) {
            EXPECT_LE(size.width(), 1100) << size.width();
            EXPECT_LE(size.height(), 900) << size.height();
        }
        for (const char *button : {"btnOk", "btnCancel"}) {
            auto *b = vexotest::Find<QPushButton>(d, button);
            EXPECT_TRUE(b->isVisible()) << button;
            const QRect at(b->mapTo(d, QPoint(0, 0)), b->size());
            EXPECT_TRUE(d->rect().contains(at)) << button;
            EXPECT_LE(d->mapToGlobal(at.bottomRight()).x() - d->frameGeometry().left(), 1600) << button;
        }
        // The boxes show the names cut and tell them whole.
        EXPECT_LT(styleBox->width(), 500);
        EXPECT_LT(payerBox->width(), 500);
        EXPECT_EQ(qvcombo::ComboBoxFullText(styleBox, QPoint(4, 4)), style);
        EXPECT_EQ(qvcombo::ComboBoxFullText(payerBox->lineEdit(), QPoint(4, 4)), payer);
        SnapshotWindow(d, QStringLiteral("checkin_long_names"));
        static_cast<QComboBox *>(styleBox)->showPopup(); // as a click on its arrow
        vexotest::PumpEvents();
        QAbstractItemView *list = styleBox->view();
        const QModelIndex entry = list->model()->index(styleBox->findText(style), 0);
        EXPECT_EQ(qvcombo::ComboBoxFullText(list->viewport(), list->visualRect(entry).center()), style);
        SnapshotWindow(list->window(), QStringLiteral("checkin_long_names_list"));
        styleBox->hidePopup();
        checked = true;
        vexotest::Find<QPushButton>(d, "btnCancel")->click();
    });
    EXPECT_FALSE(EditGuestRegistration(nullptr, xmNewSanKe, QStringLiteral("101")));
    EXPECT_TRUE(checked);
}

VEXO_HOTEL_DB_SUITE(CheckInLongNames);
