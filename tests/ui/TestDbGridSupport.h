#pragma once
// Fixture of the data-aware grid and control tests: a fresh database (SQLite, or a scratch PostgreSQL
// database for the Pg cases) with a small table of stays and a department list, widgets in the program's
// font, and the data-error handler collecting messages instead of showing boxes.
#include "platform/db/UADODataSet.h"
#include "tests/support/VexoTestSupport.h"
#include "tests/support/WindowControls.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/UDBCtrls.h"
#include "ui/Uqvfonts.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Types text into a widget once it has the focus, one key press and release per character (also characters
// without a key): vexotest::TypeKeys.
inline void TypeText(QWidget *w, const QString &text)
{
    vexotest::TypeKeys(w, text);
}

class DbUiFixture {
public:
    // Opens the database; false (with the test skipped) when a PostgreSQL server is wanted but missing.
    void Open(bool pg)
    {
        InstallFontSubstitutes();
        m_pg = pg;
        if (pg) {
            auto settings = vexotest::PgTestSettings();
            m_pgDb = std::make_unique<vexotest::PgScratchDatabase>(*settings);
            conn = std::make_unique<TADOConnection>(vexotest::PgConnectionString(*m_pgDb));
        } else {
            m_sqlite = std::make_unique<vexotest::SqliteTempDatabase>();
            conn = std::make_unique<TADOConnection>(m_sqlite->ConnectionString());
        }
        conn->Open();
        errors.clear();
        SetDataErrorHandler([this](QWidget *, const std::exception &e) {
            const auto *own = dynamic_cast<const Exception *>(&e);
            errors << (own ? own->Message() : QString::fromLocal8Bit(e.what()));
        });
    }

    void Close()
    {
        SetDataErrorHandler(nullptr);
        conn.reset();
        m_pgDb.reset();
        m_sqlite.reset();
    }

    QString Sql(const QString &sqlite, const QString &postgres) const { return m_pg ? postgres : sqlite; }
    void Exec(const QString &sql) { conn->Execute(sql); }

    // Stays: djlsh 1..n, RoomNum, LvKeName (Chinese names), RentStyle 0/1, jzStyle (empty for some),
    // YaJin money, FangJia money, BuMenId → Dept.
    void CreateStays()
    {
        Exec(Sql(QStringLiteral("create table Dept (BuMenId int primary key, BuMenName varchar(20))"),
                 QStringLiteral("create table Dept (BuMenId int primary key, BuMenName varchar(20))")));
        Exec(QStringLiteral("insert into Dept values (1, '前厅部'), (2, '客房部'), (3, '餐饮部')"));
        Exec(Sql(QStringLiteral("create table Stay (djlsh int primary key, RoomNum varchar(10), LvKeName varchar(20), "
                                "RentStyle int, jzStyle varchar(10), YaJin money, FangJia money, BuMenId int, "
                                "VIP varchar(2), Memo text, Paid bit)"),
                 QStringLiteral("create table Stay (djlsh int primary key, RoomNum varchar(10), LvKeName varchar(20), "
                                "RentStyle int, jzStyle varchar(10), YaJin numeric(19,4), FangJia numeric(19,4), "
                                "BuMenId int, VIP varchar(2), Memo text, Paid boolean)")));
        const QStringList names{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"),
                                QStringLiteral("赵六"), QStringLiteral("孙七"), QStringLiteral("周八"),
                                QStringLiteral("吴九"), QStringLiteral("郑十")};
        for (int i = 0; i < names.size(); ++i) {
            TParameters p;
            p.CreateParameter(QStringLiteral("id"), ftInteger)->Value = i + 1;
            p.CreateParameter(QStringLiteral("room"), ftString)->Value = QString::number(301 + (i * 7) % 8);
            p.CreateParameter(QStringLiteral("name"), ftString)->Value = names[i];
            p.CreateParameter(QStringLiteral("rent"), ftInteger)->Value = i % 3 == 1 ? 1 : 0;
            p.CreateParameter(QStringLiteral("jz"), ftString)->Value = i % 4 == 3 ? QString() : QStringLiteral("现金");
            p.CreateParameter(QStringLiteral("yajin"), ftCurrency)->Value = 100.0 * (i + 1) + 0.5;
            p.CreateParameter(QStringLiteral("fangjia"), ftCurrency)->Value = 168.0 + 20 * i;
            p.CreateParameter(QStringLiteral("dept"), ftInteger)->Value = 1 + i % 3;
            p.CreateParameter(QStringLiteral("vip"), ftString)->Value =
                i % 2 ? QStringLiteral("是") : QStringLiteral("否");
            p.CreateParameter(QStringLiteral("paid"), ftBoolean)->Value = i % 2 == 0;
            conn->Execute(
                QStringLiteral("insert into Stay (djlsh, RoomNum, LvKeName, RentStyle, jzStyle, YaJin, FangJia, "
                               "BuMenId, VIP, Memo, Paid) values (:id, :room, :name, :rent, :jz, :yajin, :fangjia, "
                               ":dept, :vip, '', :paid)"),
                &p);
        }
    }

    // "big": ids 1..n, names "row <id>", amount (id % 1000) * 1.5.
    void CreateBig(int n)
    {
        Exec(QStringLiteral("create table big (id int primary key, name varchar(20), amount float8)"));
        Exec(Sql(QStringLiteral("insert into big with recursive c(x) as (select 1 union all select x + 1 from c "
                                "where x < %1) select x, 'row ' || x, (x % 1000) * 1.5 from c"),
                 QStringLiteral(
                     "insert into big select x, 'row ' || x, (x % 1000) * 1.5 from generate_series(1, %1) as x"))
                 .arg(n));
    }

    QVariant Scalar(const QString &sql)
    {
        TADOQuery q(conn.get());
        q.SQL.SetText(sql);
        q.Open();
        return q.Fields()[0]->Value();
    }

    static QFont ProgramFont() { return QFont(QStringLiteral("宋体"), 9); }

    std::unique_ptr<TADOConnection> conn;
    QStringList errors;

private:
    bool m_pg = false;
    std::unique_ptr<vexotest::PgScratchDatabase> m_pgDb;
    std::unique_ptr<vexotest::SqliteTempDatabase> m_sqlite;
};

// Data-aware controls on a form over a query of the stays (CreateStays) on SQLite, in the program's font; all of
// it goes after each test.
class DbStaysFormTest : public ::testing::Test, public DbUiFixture {
protected:
    // Opens the database with its stays, then the query `select`, its data source and the form.
    void OpenStaysForm(const QString &select, const std::function<void()> &beforeQuery = {})
    {
        Open(false);
        CreateStays();
        if (beforeQuery)
            beforeQuery();
        q = std::make_unique<TADOQuery>(conn.get());
        q->SQL.SetText(select);
        src = std::make_unique<TDataSource>(q.get());
        q->Open();
        form = std::make_unique<QWidget>();
        form->setFont(ProgramFont());
    }
    void TearDown() override
    {
        form.reset();
        src.reset();
        q.reset();
        Close();
    }

    std::unique_ptr<TADOQuery> q;
    std::unique_ptr<TDataSource> src;
    std::unique_ptr<QWidget> form;
};
