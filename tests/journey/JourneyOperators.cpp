// The administrator's journeys: a user group given two rights and an operator in it, who then logs in
// and may do only what the group allows; a backup through 数据备份 and a restore through 数据恢复 that
// brings back the data as it was backed up.
#include "tests/journey/JourneyDriver.h"
#include "tests/journey/JourneyHotelData.h"

#include "core/ULoginUser.h"
#include "core/UQvBackupMgr.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"

#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// The right of the group to the key as stored: 1 granted, 0 not granted, -1 without a row.
int StoredRight(TJourney &j, const QString &group, const QString &key)
{
    const QString rows =
        QStringLiteral("select count(*) from CaoZuoQuanXian where UserGroup = :g and MenuItemName = :k");
    if (SqlInt(j, rows, {{"g", group}, {"k", key}}) == 0)
        return -1;
    return SqlInt(j, rows + QStringLiteral(" and BCanUse = :t"), {{"g", group}, {"k", key}, {"t", true}}) > 0 ? 1 : 0;
}

} // namespace

TEST(JourneyOperators, AGroupsRightsAndAnOperatorWhoLogsInWithThem)
{
    RunProgram({}, [](TJourney &j) {
        SeedHotel(j);
        j.Login();
        j.CheckMainWindow(QStringLiteral("login"));

        j.Menu({QStringLiteral("NSysAdmin"), QStringLiteral("NOperatorSet")});
        j.WaitShown(QStringLiteral("TfrmCzyOpts"));

        // 分组权限设置: the group 前台 with 旅客登记 and 退出系统 ticked (the tree opens with every group open;
        // a double click ticks a right).
        j.ClickTab(QStringLiteral("PageControl"), QStringLiteral("分组权限设置"));
        j.ClickOn(QStringLiteral("tbnNewUserGroup"));
        j.WaitShown(QStringLiteral("TfrmUserGroup"));
        j.Fill(QStringLiteral("EditUserGroup"), QStringLiteral("前台"));
        j.ClickOn(QStringLiteral("btnOk"));
        j.WaitGone(QStringLiteral("TfrmUserGroup"));
        for (const char *right : {"旅客登记", "退出系统"})
            j.ClickItem(QStringLiteral("TreeViewGroupRight"), QString::fromUtf8(right), true);
        j.Shot(QStringLiteral("group-rights"));

        // 操作员设置 (leaving the rights page stores them): 王芳 of 前厅部 in the group 前台.
        j.ClickTab(QStringLiteral("PageControl"), QStringLiteral("操作员设置"));
        if (StoredRight(j, QStringLiteral("前台"), QStringLiteral("NLvKeDengJi")) != 1 ||
            StoredRight(j, QStringLiteral("前台"), QStringLiteral("N29")) != 0)
            j.Fail(QStringLiteral("the group's rights as stored: 旅客登记 %1, 客房设置 %2")
                       .arg(StoredRight(j, QStringLiteral("前台"), QStringLiteral("NLvKeDengJi")))
                       .arg(StoredRight(j, QStringLiteral("前台"), QStringLiteral("N29"))));
        j.Fill(QStringLiteral("EditOperatorName"), QStringLiteral("王芳"));
        j.ClickOn(QStringLiteral("btnSelDept"));
        j.WaitShown(QStringLiteral("DBGridEhDept"));
        j.ClickItem(QStringLiteral("DBGridEhDept"), QStringLiteral("前厅部"));
        j.ClickOn(QStringLiteral("BtnSelect"));
        j.WaitGone(QStringLiteral("DBGridEhDept"));
        j.Fill(QStringLiteral("EditOperatorId"), QStringLiteral("101"));
        j.Fill(QStringLiteral("EditKouLing"), QStringLiteral("wf2024"));
        j.Fill(QStringLiteral("EditReKouLing"), QStringLiteral("wf2024"));
        j.Pick(QStringLiteral("ComboBoxUserGroup"), QStringLiteral("前台"));
        j.Shot(QStringLiteral("operator"));
        j.ClickOn(QStringLiteral("btnAdd"));
        j.WaitFor(QStringLiteral("the operator 王芳 stored in 前台"), [] {
            QStringList groups;
            g_SqlFunc->QueryStrings(QStringLiteral("select UserGroup from Users where strName = '王芳'"),
                                    QStringLiteral("UserGroup"), groups);
            return groups.value(0) == QStringLiteral("前台");
        });
        j.ClickOn(QStringLiteral("btnClose"));
        j.WaitGone(QStringLiteral("TfrmCzyOpts"));
        j.CheckMainWindow(QStringLiteral("operators"));

        // 更换操作员: 王芳 logs in.
        j.Menu({QStringLiteral("NSysAdmin"), QStringLiteral("NChangeCZY")});
        j.LoginAgain(QStringLiteral("王芳"), QStringLiteral("wf2024"));
        j.WaitFor(QStringLiteral("王芳 logged in"), [] { return CurrentOperatorName() == QStringLiteral("王芳"); });
        j.CheckMainWindow(QStringLiteral("change-operator"));

        // 客房设置 is refused, 旅客登记 opens.
        j.Menu({QStringLiteral("NZhuSuDengJi"), QStringLiteral("N29")});
        j.AnswerBox(QStringLiteral("没有 \"客房设置\" 的操作权限"));
        if (j.OnMain([] { return TJourney::FindVisible(QStringLiteral("DBGridRoomSet")) != nullptr; }))
            j.Fail(QStringLiteral("客房设置 opened for an operator without the right"));
        j.ToolButton(QStringLiteral("tbnLvKeDengJi"));
        j.WaitShown(QStringLiteral("TabSheetSanKe"));
        j.Shot(QStringLiteral("registration-as-operator"));
        j.ClickAction(QStringLiteral("tbnCloseWindow"));
        j.WaitGone(QStringLiteral("TabSheetSanKe"));
        j.CheckMainWindow(QStringLiteral("registration"));
        j.ExitProgram();
    });
}

TEST(JourneyOperators, ABackupAndARestoreOfIt)
{
    RunProgram({}, [](TJourney &j) {
        SeedHotel(j);
        j.Login();
        j.CheckMainWindow(QStringLiteral("login"));
        QTemporaryDir backups;

        // 数据备份: the folder chosen, 手动备份, confirmed; the backup runs on its own thread.
        j.Menu({QStringLiteral("NSysAdmin"), QStringLiteral("NBackAndRestore"), QStringLiteral("NBackupData")});
        j.WaitShown(QStringLiteral("TfrmDataBackup"));
        j.ClickOn(QStringLiteral("btnSelectBackDir"));
        j.AnswerFileDialog(backups.path());
        j.WaitFor(QStringLiteral("the backup folder shown"), [&] {
            auto *label = qobject_cast<QLabel *>(TJourney::FindVisible(QStringLiteral("lblBackDestDir")));
            return label && QDir(label->text()) == QDir(backups.path());
        });
        j.Shot(QStringLiteral("backup"));
        j.ClickOn(QStringLiteral("BtnManualBackUp"));
        j.AnswerBox(QStringLiteral("确认备份吗"), kYesButtons);
        j.WaitGone(QStringLiteral("TfrmDataBackup"));
        j.WaitFor(
            QStringLiteral("the backup written"),
            [&] {
                if (GetRunningBackupCount() > 0)
                    return false;
                QDirIterator files(backups.path(), {QStringLiteral("dbo.FangJianSheZhi")}, QDir::Files,
                                   QDirIterator::Subdirectories);
                return files.hasNext();
            },
            60000);
        j.CheckMainWindow(QStringLiteral("backup"));

        // After the backup a guest arrives in 8104.
        SeedStay(j, QStringLiteral("8104"), QStringLiteral("钱明"), 0);

        // 数据恢复 of the backup just made: the hotel as it was, 8104 vacant.
        j.Menu({QStringLiteral("NSysAdmin"), QStringLiteral("NBackAndRestore"), QStringLiteral("NRestoreData")});
        j.WaitShown(QStringLiteral("TfrmDataRestore"));
        j.ClickCell(QStringLiteral("BkListView"), 0, 0);
        j.Shot(QStringLiteral("restore"));
        j.ClickOn(QStringLiteral("btnOkRestore"));
        j.AnswerBox(QStringLiteral("恢复数据将覆盖当前帐套的所有数据"), kYesButtons);
        j.AnswerBox(QStringLiteral("数据恢复和升级完毕"), {QStringLiteral("确定"), QStringLiteral("OK")}, 60000);
        j.WaitGone(QStringLiteral("TfrmDataRestore"));
        const int rooms = SqlInt(j, QStringLiteral("select count(*) from FangJianSheZhi"));
        const int stays = SqlInt(j, QStringLiteral("select count(*) from RuZhuDengJi"));
        if (rooms != 6 || stays != 0)
            j.Fail(QStringLiteral("after the restore: %1 rooms (6 backed up), %2 stays (none backed up)")
                       .arg(rooms)
                       .arg(stays));
        j.CheckMainWindow(QStringLiteral("restore"));
        j.ExitProgram();
    });
}
