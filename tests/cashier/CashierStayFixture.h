#pragma once
// The fixture of the cashier's window tests on SQLite ("Db/…") and PostgreSQL ("Pg/…"): the hotel's stay
// fixture plus an in-house stay of a guest, a goods picker that hands over a fixed item of the goods store, a driver
// for the modal dialogs the windows open, the balloon's last text, and grabbing windows to PNG.
#include "cashier/forms/UfrmAddLvKeXiaoFei.h"
#include "hotel/URoomOption.h"
#include "tests/cashier/FrontDeskStandIns.h"
#include "tests/cashier/GrabToFolder.h"
#include "tests/hotel/StayDbFixture.h"
#include "tests/support/ModalSteps.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>
#include <functional>

class CashierStayTest : public StayDbTest {
protected:
    void SetUp() override
    {
        StayDbTest::SetUp();
        if (IsSkipped() || HasFailure())
            return;
        SetPolicy();
        InsertRoom(QStringLiteral("8101"), QStringLiteral("豪华单人间"), 388.0);
        StayRow row;
        row.djlsh = 11;
        row.room = QStringLiteral("8101");
        row.guest = QStringLiteral("王小明");
        row.jddx = QStringLiteral("散客");
        InsertStay(row);
        stay.LoadByDjlsh(11, QStringLiteral("RuZhuDengJi"));
        ware.kindId = 2;
        ware.WareKind = QStringLiteral("酒水");
        ware.WareId = 31;
        ware.WareCode = QStringLiteral("JS031");
        ware.WareName = QStringLiteral("青岛啤酒");
        ware.UnitName = QStringLiteral("瓶");
        ware.UnitPrice = 12.5;
        ware.TaxRate = 5.4;
        ware.UnitCost = 6.0;
        // The item is in the goods store, as one picked at the desk is.
        TqvSqlParams goods;
        goods.Add("no", false, ftBoolean);
        Exec("insert into xfKindSet (kindId, WareKind) values (2, '酒水')");
        Exec("insert into xfDetailSet (kindId, WareKind, WareId, WareCode, WareName, UnitName, UnitPrice, TaxRate, "
             "UnitCost, BeWareHouse) values (2, '酒水', 31, 'JS031', '青岛啤酒', '瓶', 12.5, 5.4, 6, :no)",
             goods);
        SetSelectWare([this](QWidget *, TxfDetail &item, bool, QPoint) {
            item = ware;
            return true;
        });
        savedLinks = HotelWindowLinks();
        OfferNoFrontDeskPanels();
        linksSaved = true;
    }
    void TearDown() override
    {
        SetSelectWare(nullptr);
        if (linksSaved)
            HotelWindowLinks() = savedLinks;
        StayDbTest::TearDown();
    }

    // Runs `fn` on the next modal dialog that opens (other than `except`), once, as a step of the test
    // (tests/support/ModalSteps.h); the caller then starts what opens it.
    static void OnModal(std::function<void(QWidget *)> fn, QWidget *except = nullptr)
    {
        vexotest::OnNextModal(std::move(fn), except);
    }

    static QString Balloon() { return g_BalloonHintMgr->Balloon().Description; }
    static void ClearBalloon() { g_BalloonHintMgr->Balloon().Description.clear(); }

    // Shows the window and saves it to <$VEXO_GRAB_DIR>/<name>.png for a look when that folder is named.
    static void Grab(QWidget &w, const QString &name, QSize size = QSize())
    {
        if (size.isValid())
            w.resize(size);
        w.show();
        QTest::qWait(30);
        SaveGrab(w, name);
    }

    // Runs a statement outside the data-set layer (test triggers whose bodies hold semicolons).
    void RawExec(const QString &sql)
    {
        QSqlQuery q(dmConnect->ADOConnection->Database());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }

    // Another desk checks the stay out: its row leaves the in-house table.
    void CheckOutElsewhere(int djlsh)
    {
        TqvSqlParams p;
        p.Add("djlsh", djlsh, ftInteger);
        Exec("delete from RuZhuDengJi where djlsh = :djlsh", p);
    }

    TRoomOption stay;
    TxfDetail ware;

private:
    THotelWindowLinks savedLinks;
    bool linksSaved = false;
};
