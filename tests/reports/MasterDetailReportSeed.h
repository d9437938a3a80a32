#pragma once
// A small house for the grouped reports (reception object, paying organisation, settlement style), its
// figures counted by hand:
//   team 7 "会议团" (paying organisation 团队, style 现金), in house and with a checked-out row
//   in house:     stay 1 (individual, room 101, 公司A, 现金, zs 100, dh 10, deposit 50)
//                 stay 2 (individual, room 102, 个人,  现金, zs 200)
//                 stay 3 (team 7, room 201, 团队, 现金, zs 150)
//   checked out on 2024-06-10:
//                 stay 4 (team 7, room 202, 团队, 现金, zs 80, at 11:00)
//                 stay 5 (individual, room 103, 公司A, 现金, zs 60, dh 5, at 12:00)
//                 stay 9 (individual, room 105, 公司B, 挂帐, zs 40, at 15:00)
//   checked out on 2024-05-01: stay 6 (individual, room 104, 公司A, zs 70: outside the day)
// Room prices equal the stays' room charges. Team 7's totals run over both its stays: zs 230, amount 230,
// to pay 230.
#include "hotel/USQLOption.h"
#include "platform/db/UDbFormat.h"
#include "reports/UqvReportExport.h"
#include "reports/Uqvreportmgr.h"
#include "tests/hotel/StayDbFixture.h"
#include "tests/reports/ReportTestSupport.h"

#include <QRegularExpression>

namespace mdseed {

// As PdfText gives texts: compatibility forms folded, white space runs made one space.
inline QString Norm(const QString &s)
{
    return s.normalized(QString::NormalizationForm_KC).simplified();
}
using rpttest::Money;
using rpttest::NoSpace;
// The lines of a text that contain every one of the parts, in order (white space ignored).
inline QStringList LinesWith(const QString &text, const QStringList &parts)
{
    QStringList found;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString n = NoSpace(line);
        int at = 0;
        bool all = true;
        for (const QString &p : parts) {
            at = n.indexOf(NoSpace(p), at);
            if (at < 0) {
                all = false;
                break;
            }
            at += NoSpace(p).size();
        }
        if (all)
            found << Norm(line);
    }
    return found;
}

class MasterDetailReportTest : public StayDbTest {
protected:
    struct Row {
        int djlsh;
        int team;
        const char *room;
        const char *danWei;
        double zsFei, dhFei = 0;
        const char *jzTime = nullptr;
        const char *style = "现金";
        double yaJin = 0;
    };
    void SetUp() override
    {
        StayDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        g_ReportMgr.ForgetMemoryPapers();
    }
    void Stay(const Row &r, const char *table)
    {
        TqvSqlParams p;
        p.Add("djlsh", r.djlsh, ftInteger).Add("t", r.team, ftInteger).Add("room", QString::fromLatin1(r.room));
        p.Add("dw", QString::fromUtf8(r.danWei)).Add("zs", r.zsFei, ftCurrency).Add("dh", r.dhFei, ftCurrency);
        p.Add("jm", r.zsFei + r.dhFei, ftCurrency).Add("dj", At("2024-06-09 14:00:00"), ftDateTime);
        p.Add("jz", r.jzTime ? QVariant(At(r.jzTime)) : QVariant(), ftDateTime);
        p.Add("yj", r.yaJin, ftCurrency).Add("yb", r.zsFei + r.dhFei - r.yaJin, ftCurrency);
        p.Add("st", QString::fromUtf8(r.style));
        p.Add("jddx", r.team ? QStringLiteral("会议团") : QStringLiteral("散客"));
        Exec(QStringLiteral(
                 "insert into %1 (djlsh, Tuandui_id, JDDX, RoomNum, kfDengJi, djTime, jzTime, zsFei, dhFei, "
                 "hfFei, qtFei, jzMoney, YaJin, YingBu, jzStyle, jzDanWei, GuestState, FangJia, stdFangJia) values "
                 "(:djlsh, "
                 ":t, :jddx, :room, '标准间', :dj, :jz, :zs, :dh, 0, 0, :jm, :yj, :yb, :st, :dw, 0, :zs, :zs)")
                 .arg(QLatin1String(table)),
             p);
    }
    void SeedHouse()
    {
        SetPolicy(0);
        InsertTeam(7, QStringLiteral("会议团"));
        InsertTeam(7, QStringLiteral("会议团"), QStringLiteral("TuanDuiHuiYiJieZhangJiLu"));
        Stay({1, 0, "101", "公司A", 100, 10, nullptr, "现金", 50}, "RuZhuDengJi");
        Stay({2, 0, "102", "个人", 200}, "RuZhuDengJi");
        Stay({3, 7, "201", "团队", 150}, "RuZhuDengJi");
        Stay({4, 7, "202", "团队", 80, 0, "2024-06-10 11:00:00"}, "LvKeJieZhangJiLu");
        Stay({5, 0, "103", "公司A", 60, 5, "2024-06-10 12:00:00"}, "LvKeJieZhangJiLu");
        Stay({9, 0, "105", "公司B", 40, 0, "2024-06-10 15:00:00", "挂帐"}, "LvKeJieZhangJiLu");
        Stay({6, 0, "104", "公司A", 70, 0, "2024-05-01 12:00:00"}, "LvKeJieZhangJiLu");
        InsertDeposit(1, 50);
    }
    static TSQLOption Day(const char *day)
    {
        TSQLOption option;
        option.Condition = QStringLiteral(" jz.jzTime between :time1 and :time2 ");
        option.SetPeriod(QDate::fromString(QString::fromLatin1(day), Qt::ISODate),
                         QDate::fromString(QString::fromLatin1(day), Qt::ISODate));
        option.ConditionText = QStringLiteral("结帐日期为") + QString::fromLatin1(day);
        return option;
    }
    // Renders the report to a PDF in the test's folder (a PNG of page 1 under $VEXO_GRAB_DIR when that folder
    // is named) and reads it back.
    QString Render(TqvReport &report, const QString &name)
    {
        const QString file = dir.filePath(name + QStringLiteral(".pdf"));
        ExportReportToPdf(report, file);
        if (GetParam() == CoreBackend::Sqlite)
            rpttest::PdfToPng(file, QStringLiteral("rpt-") + name);
        lastFile = file;
        return rpttest::PdfText(file);
    }
    QTemporaryDir dir;
    QString lastFile;
};

} // namespace mdseed
