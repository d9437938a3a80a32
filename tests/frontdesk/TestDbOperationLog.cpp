// The operation log of the front-desk windows, on SQLite and PostgreSQL: opening a window writes an
// "entered" line naming it, closing it a "left" line, for the ID-card reading window, the guest photo
// window, the move-into-team dialog and the four pickers.
#include "core/UTraceInfo.h"
#include "frontdesk/forms/UfrmSelectAgreement.h"
#include "frontdesk/forms/UfrmSelectJDDX.h"
#include "frontdesk/forms/UfrmSelectJzStyle.h"
#include "frontdesk/forms/UfrmSelectKfDengJi.h"
#include "frontdesk/forms/UfrmTurnToTuanDui.h"
#include "frontdesk/forms/Ufrmlvkephoto.h"
#include "frontdesk/forms/Ufrmreadidentity.h"
#include "hotel/UAgreeCustomer.h"
#include "hotel/UFangJianInfo.h"
#include "tests/frontdesk/IdentityTestSupport.h"
#include "tests/frontdesk/ScanTestSupport.h"
#include "tests/hotel/StayDbFixture.h"
#include "tests/support/VexoTestSupport.h"

#include <functional>

namespace {

// The log's lines without byte-order mark and line break.
QStringList LogLines()
{
    QObject anchor;
    TTraceInfo reader(&anchor);
    QStringList lines;
    reader.LoadLog(lines);
    for (QString &line : lines) {
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        line.chop(2);
    }
    return lines;
}

QString WindowColumn(const QString &caption)
{
    return QStringLiteral("窗口，").leftJustified(16, QLatin1Char(' ')) + caption + QStringLiteral("。");
}

} // namespace

class OperationLog : public StayDbTest {
protected:
    TRoomOption SeedStay()
    {
        SetPolicy();
        InsertRoom(QStringLiteral("305"), QStringLiteral("标准间"), 188);
        StayRow s;
        s.djlsh = 31;
        s.room = QStringLiteral("305");
        s.guest = QStringLiteral("王五");
        InsertStay(s);
        TRoomOption stay;
        EXPECT_TRUE(stay.LoadByRoomNum(QStringLiteral("305"), QStringLiteral("RuZhuDengJi")));
        return stay;
    }
};

TEST_P(OperationLog, EachWindowWritesItsEnteredAndLeftLines)
{
    // The photo window's scanner client may be the first to start SANE in this program: on the tests' own
    // configuration, as the scanning tests expect.
    scantest::SaneTestBackend backend;
    TRoomOption stay = SeedStay();
    vexotest::TempFolders folders; // a log of this test alone
    idtest::CardReaderScope card;  // the reader set up as in the reading window's own tests
    TAgreeCustomer customer;
    TTuanDuiInfo team;
    TqvStrItems<TJzStyle> styles;
    TFangJianInfo room;
    room.RoomNum = QStringLiteral("305");
    struct Case {
        QString caption;
        std::function<void()> openAndClose;
    };
    const Case cases[] = {
        {QStringLiteral("读取身份证信息"), [&] { TfrmReadIdentity w(nullptr, stay); }},
        {QStringLiteral("旅客证件"), [&] { delete new TfrmLvKePhoto(nullptr, 0, stay); }},
        {QStringLiteral("房间转入团队"), [&] { TfrmTurnToTuanDui d(nullptr, stay); }},
        {QStringLiteral("选择会员.协议客户"), [&] { TfrmSelectAgreement d(nullptr, &customer); }},
        {QStringLiteral("选择接待对象"), [&] { TfrmSelectJDDX d(nullptr, &team); }},
        {QStringLiteral("选择结帐方式"), [&] { TfrmSelectJzStyle d(nullptr, &styles); }},
        {QStringLiteral("305 的客房等级设置为"), [&] { TfrmSelectKfDengJi d(nullptr, &room); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        const qsizetype before = LogLines().size() + 1; // the reader writes its leave line after reading
        c.openAndClose();
        QStringList lines = LogLines();
        ASSERT_GE(lines.size(), before + 2);
        lines = lines.mid(before);
        EXPECT_TRUE(lines.value(0).contains(QStringLiteral("进入") + WindowColumn(c.caption)))
            << lines.value(0).toStdString();
        EXPECT_TRUE(lines.value(1).contains(QStringLiteral("退出") + WindowColumn(c.caption)))
            << lines.value(1).toStdString();
    }
}

VEXO_HOTEL_DB_SUITE(OperationLog);
