// One length for a text column on both back ends: every column the SQLite table scripts declare with a
// length holds that many characters on the SQLite database and on the PostgreSQL account set made from
// the PostgreSQL scripts (citext, no length of its own), and a record operation that would store a longer
// name is refused with a plain text naming the column, with nothing stored.
#include "tests/core/TestDbCoreFixture.h"

#include "core/UqvOperatorMgr.h"
#include "core/Uqvinnermailthread.h"
#include "core/forms/UfrmCzyOpts.h"
#include "core/forms/UfrmCzySet.h"
#include "platform/db/UDeclaredLengths.h"
#include "tests/core/InnerMailTestSupport.h"
#include "tests/core/LongTextCases.h"
#include "tests/support/WindowControls.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace {

// The lengths the SQLite scripts of the source tree declare.
dblength::TDeclaredLengths SourceLengths()
{
    dblength::TDeclaredLengths all;
    const QDir folder(QStringLiteral(VEXO_SQL_SOURCE_DIR "/sqlite/ScriptData"));
    for (const QString &name : folder.entryList({QStringLiteral("*.sql")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const dblength::TDeclaredLengths one = dblength::ParseDeclaredLengths(QString::fromUtf8(file.readAll()));
        for (auto it = one.cbegin(); it != one.cend(); ++it)
            all[it.key()].insert(it.value());
    }
    return all;
}

} // namespace

class TextLengths : public CoreSchemaDbTest {};

TEST_P(TextLengths, EveryTextColumnHoldsWhatTheScriptsDeclareOnBothBackEnds)
{
    const dblength::TDeclaredLengths declared = SourceLengths();
    ASSERT_GT(declared.value(QStringLiteral("jzstyle")).value(QStringLiteral("jzstyle")), 0);
    QStringList tables;
    dmConnect->ADOConnection->GetTableNames(tables);
    int checked = 0;
    QStringList wrong;
    for (const QString &table : tables) {
        const TTableInfo info = dmConnect->ADOConnection->TableInfo(table);
        for (const TColumnInfo &column : info.columns) {
            if (column.type != ftString)
                continue;
            const int expected = declared.value(table.toLower()).value(column.name.toLower(), 0);
            if (column.size != expected)
                wrong
                    << QStringLiteral("%1.%2: %3, declared %4").arg(table, column.name).arg(column.size).arg(expected);
            ++checked;
        }
    }
    EXPECT_GT(checked, 400);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
    // The names of the settings grids in question.
    EXPECT_EQ(dmConnect->ADOConnection->TableInfo(QStringLiteral("JzStyle")).Find(QStringLiteral("JzStyle"))->size, 50);
    EXPECT_EQ(dmConnect->ADOConnection->TableInfo(QStringLiteral("Vender")).Find(QStringLiteral("VenderName"))->size,
              100);
    EXPECT_EQ(dmConnect->ADOConnection->TableInfo(QStringLiteral("Vender")).Find(QStringLiteral("StrMemo"))->size, 0);
}

TEST_P(TextLengths, ARecordOperationRefusesANameLongerThanItsColumn)
{
    const int groups = Count(QStringLiteral("UserGroup"));
    const QString name(100, QChar(0x7EC4)); // 组
    EXPECT_TRUE(AddUserGroup({name, QString()}));
    EXPECT_TRUE(UserGroupExists(name));
    try {
        AddUserGroup({name + QStringLiteral("甲"), QString()});
        FAIL() << "a group name of 101 characters was stored";
    } catch (const EFieldTooLong &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("\"UserGroup\" 最多只能有 100 个字符，这里有 101 个。"))
            << "said plainly";
    }
    try {
        UpdateUserGroup({name, QString(256, QChar(0x6CE8))}, name); // a note of 256 for 255
        FAIL() << "a note of 256 characters was stored";
    } catch (const EFieldTooLong &e) {
        EXPECT_EQ(e.FieldName.toLower(), QStringLiteral("strmemo"));
    }
    EXPECT_EQ(Count(QStringLiteral("UserGroup")), groups + 1);
}

// Every record operation of the core that stores what an operator typed refuses a text longer than its column,
// and stores nothing of it.
TEST_P(TextLengths, EveryRecordOperationRefusesATextLongerThanItsColumn)
{
    innermailtest::AddMailOperator(QStringLiteral("张三"), QStringLiteral("前台"), QStringLiteral("pw1"));
    innermailtest::AddMailOperator(QStringLiteral("李四"), QStringLiteral("前台"), QStringLiteral("pw1"));
    ASSERT_TRUE(g_LoginUser.Login(QStringLiteral("张三"), QStringLiteral("pw1")));
    AddUserGroup({QStringLiteral("前台"), QString()});
    TqvOperatorInput operatorInput;
    operatorInput.Name = QStringLiteral("王五");
    operatorInput.Dept = QStringLiteral("前台");
    operatorInput.OperatorId = QStringLiteral("0007");
    operatorInput.UserGroup = QStringLiteral("前台");
    const TLongTextCase cases[] = {
        {"a new group's note", "UserGroup", "StrMemo",
         [](const QString &text) {
             AddUserGroup({QStringLiteral("客房"), text});
         }},
        {"an operator's name", "Users", "strName",
         [&](const QString &text) {
             TqvOperatorInput in = operatorInput;
             in.Name = text;
             SaveOperator(in, QString());
         }},
        {"an operator's job number", "Users", "OperatorId",
         [&](const QString &text) {
             TqvOperatorInput in = operatorInput;
             in.OperatorId = text;
             SaveOperator(in, QString());
         }},
        {"the hotel's address", "SoftClient", "Address",
         [](const QString &text) {
             TSoftClient client;
             client.ClientName = QStringLiteral("东方宾馆");
             client.Address = text;
             SaveSoftClient(client);
         }},
        {"a mail's title", "InnerMailSend", "mailTitle",
         [](const QString &text) {
             TqvMailDraft draft;
             draft.mailSendRange = msrPerson;
             draft.mailRecvBy = QStringLiteral("李四");
             draft.mailTitle = text;
             draft.mailInfo = QStringLiteral("302 房客人要求明早 7 点叫醒。");
             SendInnerMail(draft);
         }},
    };
    ExpectLongTextsRefused(cases);
    EXPECT_EQ(Count(QStringLiteral("InnerMailRecv")), 0);
    // A name of 50 characters is what every record that notes its operator keeps: it is taken.
    TqvOperatorInput fifty = operatorInput;
    fifty.Name = QString(kOperatorNameLength, QChar(0x738B)); // 王
    SaveOperator(fifty, QString());
    EXPECT_TRUE(UserNameExists(fifty.Name));
}

// The group dialog's name takes no more characters typed than the column holds; 确认 hands them over whole.
TEST_P(TextLengths, TheGroupDialogsNameStopsAtItsColumnsLength)
{
    TqvUserGroup group;
    TfrmUserGroup dialog(nullptr, &group, QStringLiteral("新增用户分组"));
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto *name = vexotest::Find<QLineEdit>(dialog, "EditUserGroup");
    name->setFocus();
    vexotest::PumpEvents();
    vexotest::TypeKeys(name, QString(60, QChar(0x524D)) + QString(60, QChar(0x53F0))); // 前…台…
    EXPECT_EQ(name->text(), QString(60, QChar(0x524D)) + QString(40, QChar(0x53F0)));
    vexotest::Click(dialog, "btnOk");
    EXPECT_EQ(group.UserGroup.size(), 100);
    EXPECT_TRUE(AddUserGroup(group));

    // A name stored longer before is shown whole, not cut to the column (nor renamed by a save).
    TqvUserGroup older;
    older.UserGroup = QString(120, QChar(0x65E7)); // 旧…
    TfrmUserGroup edit(nullptr, &older, QStringLiteral("修改用户分组"));
    EXPECT_EQ(vexotest::Find<QLineEdit>(edit, "EditUserGroup")->text(), older.UserGroup);
}

// The operator set-up's name and job number take no more characters typed than the records keep: the name
// is noted (djYuan, jzYuan, CaoZuoYuan …) in columns of 50, the job number's own column holds 50.
TEST_P(TextLengths, TheOperatorsNameAndJobNumberStopAtWhatTheRecordsKeep)
{
    TfrmCzySet window(nullptr);
    window.show();
    QApplication::setActiveWindow(&window);
    const QString typed = QString(30, QLatin1Char('a')) + QString(30, QLatin1Char('b'));
    for (const char *box : {"EditOperatorName", "EditOperatorId"}) {
        auto *edit = vexotest::Find<QLineEdit>(window, box);
        vexotest::ClickAndType(edit, typed);
        EXPECT_EQ(edit->text(), typed.left(50)) << box;
    }
}

VEXO_CORE_DB_SUITE(TextLengths);
