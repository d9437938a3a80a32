#include "rating/UHuaDanBulkStore.h"

#include "core/UdmConnect.h"
#include "platform/db/UADOConnection.h"
#include "platform/db/UqvBulkInsert.h"
#include "rating/UHuaDanStore.h"

namespace {

TADOConnection *ConnectionOrDefault(TADOConnection *connection)
{
    if (connection)
        return connection;
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    return dmConnect->ADOConnection.get();
}

int TableSlot(int kind)
{
    return kind >= hkGuoJi && kind <= hkWake ? kind : hkPuTong;
}

} // namespace

TqvHuaDanBulkStore::TqvHuaDanBulkStore(TADOConnection *connection) : m_connection(ConnectionOrDefault(connection)) {}

TqvHuaDanBulkStore::~TqvHuaDanBulkStore() = default;

TqvBulkStatement &TqvHuaDanBulkStore::Statement(int kind)
{
    auto &st = m_statements[static_cast<size_t>(TableSlot(kind))];
    if (!st)
        st = std::make_unique<TqvBulkStatement>(
            m_connection, QStringLiteral("insert into %1 (PhoneNum,Account,AccountUser,BAccount,UserName,Dept,AgreeNum,"
                                         "Trk,callNum,callPlace,startDateTime,Duration,coefficient,callMoney) values "
                                         "(?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                              .arg(HuaDanTableOfKind(kind)));
    return *st;
}

std::vector<bool> TqvHuaDanBulkStore::Store(std::span<const TqvRatedRow> rows)
{
    const size_t n = rows.size();
    auto storeStep = [&] {
        std::vector<TRatedHd> calls;
        calls.reserve(n);
        for (const TqvRatedRow &r : rows)
            calls.push_back(r.ToRatedHd());
        return TqvHuaDanStore(m_connection).Store(calls);
    };
    if (n == 0)
        return {};
    TADOConnection *conn = m_connection->ForCurrentThread();
    bool plain = conn->IsSqlite();
    for (const TqvRatedRow &r : rows)
        plain = plain && r.User && !r.User->bYingYeTing;
    if (!plain)
        return storeStep();

    const int outer = conn->TransactionLevel();
    try {
        conn->BeginTrans();
        char16_t stamp[19];
        for (const TqvRatedRow &r : rows) {
            TqvBulkStatement &st = Statement(r.m_hdKind);
            r.m_qssj.WriteText(stamp);
            st.BindText(0, r.m_zj);
            st.BindText(1, r.m_zh);
            st.BindText(2, r.m_zhUser);
            st.BindBool(3, r.m_bZh);
            st.BindText(4, r.User->UserName);
            st.BindText(5, r.User->Dept);
            st.BindText(6, r.User->AgreeNum);
            st.BindText(7, r.m_trkNum);
            st.BindText(8, r.m_bj);
            st.BindText(9, r.AreaName);
            st.BindText(10, r.m_qssj.IsNull() ? QStringView() : QStringView(stamp, 19));
            st.BindText(11, r.m_strThsc);
            st.BindText(12, r.m_strFxs);
            st.BindDouble(13, r.m_huafei);
            st.Exec();
        }
        conn->CommitTrans();
    } catch (const std::exception &) {
        try {
            while (conn->TransactionLevel() > outer)
                conn->RollbackTrans();
        } catch (const std::exception &) {
        }
        // The store step's road: a save point per call, rejected calls to the file.
        return storeStep();
    }
    for (const TqvRatedRow &r : rows)
        if (r.User->Rule.BAutoYueTongJi) {
            // The settlement month (YueTongJiMonthOf) read from the stamp.
            int year = 0, month = 0, day = 0;
            r.m_qssj.Parts(year, month, day);
            if (day >= r.User->Rule.Ri && ++month > 12) {
                month = 1;
                ++year;
            }
            QueueYueTongJiJob(*r.User, year, month);
        }
    return std::vector<bool>(n, true);
}
