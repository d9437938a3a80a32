// Deleting a check-out record while another desk undoes the same check-out: the deletion finds no record and
// deletes nothing, so the stay back in house keeps its consumption, deposits and room changes.
#include "cashier/UJzRecords.h"
#include "tests/hotel/SecondDesk.h"
#include "tests/hotel/StayDbFixture.h"

class RecordDeletionRaces : public StayDbTest {};

TEST_P(RecordDeletionRaces, AnUndoneRecordIsNotDeleted)
{
    SetPolicy(0, 0);
    // The first pass commits the undo before the deletion starts; the second starts the deletion
    // while the undo's transaction is still open.
    for (const bool race : {false, true}) {
        SCOPED_TRACE(race ? "the deletion waits for the undo" : "the undo before the deletion");
        // Both passes check in to room 101, so rows left by the first would disturb the second.
        for (const char *table : {"RuZhuDengJi", "LvKeJieZhangJiLu", "QiTaShouFei", "HuanFangJiLu", "FangJianSheZhi"})
            Exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        InsertRoom("101");
        TRoomOption stay = NewStay("101", dmConnect->GetServerTime().addSecs(-3 * 3600));
        CheckIn(stay);
        AddConsumption(stay, 20, dmConnect->GetServerTime().addSecs(-3600));
        stay.CalcCharges(true, dmConnect->GetServerTime());
        stay.LoadByDjlsh(stay.djlsh, "RuZhuDengJi");
        stay.jzYuan = QStringLiteral("收银员");
        stay.CheckOut();
        TRoomOption record;
        record.LoadByDjlsh(stay.djlsh, "LvKeJieZhangJiLu");
        QString failure;
        if (race) {
            TSecondDesk second;
            QvTransaction([&] {
                record.UndoCheckOut();
                // Started after the undo but inside its transaction, so the deletion meets
                // uncommitted changes; the wait has to be observed before the lambda returns and
                // the transaction ends.
                second.Start([&] { DeleteJzRecords({stay.djlsh}); });
                EXPECT_TRUE(second.SeenWaiting()) << "the deletion did not wait for the undo";
            });
            // Collected only after the transaction has ended: inside it, this desk would wait for
            // one that is itself waiting for this transaction.
            failure = second.Finish();
        } else {
            record.UndoCheckOut();
            failure = Failure([&] { DeleteJzRecords({stay.djlsh}); });
        }
        // Both orders must end in the same refusal, naming the stay's number.
        EXPECT_EQ(
            failure,
            QStringLiteral("流水号为 %1 的结帐记录不存在（已被反结帐或删除），没有删除任何记录。").arg(stay.djlsh));
        TqvSqlParams p;
        p.Add("d", stay.djlsh, ftInteger);
        // The stay is in house exactly once and its consumption of 20 is neither lost nor doubled.
        EXPECT_EQ(Int("select count(*) from RuZhuDengJi where djlsh = :d", p), 1);
        EXPECT_DOUBLE_EQ(Float("select sum(xfMoney) from QiTaShouFei where djlsh = :d", p), 20);
    }
}

VEXO_HOTEL_DB_SUITE(RecordDeletionRaces);
