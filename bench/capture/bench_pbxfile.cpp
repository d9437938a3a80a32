// An exchange's call-record file through the capture on an embedded SQLite database: one file of
// `records` 118-byte records (callers among 200 registered phones, local numbers, each call a new one)
// is read, rated and stored with the duplicate guard by the PBX-file receive style (the file receiver and
// the process thread, as the program runs it), and — first, on the same records in the same run — by the
// bulk road (decode, THuaDan::RateView, TqvHuaDanBulkStore::Store in batches). Reported: records per
// second wall and the process's CPU seconds for each road.
//
// The receive style runs without a live call page (the calls are counted in the call tables), and with
// `live` = 1 with one (a counter standing for the page).
//
//     bench_pbxfile [records=1000000] [bulkBatch=100000 (0: the receive style alone)] [live=0]
#include "bench/capture/CaptureBenchSupport.h"
#include "capture/UHdProcessThread.h"
#include "capture/UJfThread.h"
#include "capture/UPbxHdFileRead.h"
#include "capture/UPbxHdFileThread.h"
#include "capture/format/UqvDataRecvStyle.h"
#include "capture/format/UqvHdView.h"
#include "core/UdmConnect.h"
#include "core/UqvDbAccount.h"
#include "core/Uqvsqlfunc.h"
#include "core/Uqvvexoappmgr.h"
#include "platform/db/UADOConnection.h"
#include "platform/db/UqvBulkInsert.h"
#include "rating/UHuaDan.h"
#include "rating/UHuaDanBulkStore.h"
#include "rating/Udmodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <atomic>
#include <cstdio>
#include <sys/resource.h>

using namespace capturebench;

namespace {

std::atomic<qint64> g_shown{0};

QByteArray Packed(const QByteArray &digits, int bytes)
{
    QByteArray hex = digits;
    hex.append(QByteArray(bytes * 2 - hex.size(), 'f'));
    return QByteArray::fromHex(hex);
}

// Record i: caller 8000 + i % 200, a local number, started 7 s after record i − 1, 1 to 600 s long.
QByteArray Record(qint64 i)
{
    QByteArray r(118, '\0');
    const QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(7 * i);
    const QDateTime end = start.addSecs(1 + i % 600);
    const auto put = [&r](int at, const QDateTime &t) {
        r[at] = char(t.date().year() - 2000), r[at + 1] = char(t.date().month()), r[at + 2] = char(t.date().day());
        r[at + 3] = char(t.time().hour()), r[at + 4] = char(t.time().minute()), r[at + 5] = char(t.time().second());
    };
    put(8, start);
    put(14, end);
    r.replace(26, 8, Packed(QByteArray::number(8000 + i % 200), 8));
    r.replace(38, 10, Packed(QByteArray::number(55500000 + i % 4000000), 10));
    qToLittleEndian<quint16>(quint16(i % 64), r.data() + 62);
    return r;
}

void DeleteCalls()
{
    for (int kind = 0; kind < 8; ++kind)
        g_SqlFunc->ExecSql(QStringLiteral("delete from %1").arg(HuaDanTableOfKind(kind)));
    dmConnect->ADOConnection->Execute(QStringLiteral("VACUUM"));
}

} // namespace

int main(int argc, char *argv[])
{
    // The local time zone named once, as the program's main does (both roads convert local times).
    if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
    QCoreApplication qapp(argc, argv);
    const qint64 records = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const qint64 bulkBatch = argc > 2 ? std::atoll(argv[2]) : 100000;
    const bool live = argc > 3 && std::atoi(argv[3]) != 0;
    QTemporaryDir exchange;
    const TBenchInstallation installation;
    for (int u = 0; u < 200; ++u) {
        TqvSqlParams p;
        p.Add(QStringLiteral("PhoneNum"), QString::number(8000 + u), ftString)
            .Add(QStringLiteral("UserName"), QString::number(800 + u), ftString);
        g_SqlFunc->ExecSql(
            QStringLiteral("insert into JiXiangPeiZhi (PhoneNum, UserName) values (:PhoneNum, :UserName)"), p);
    }

    // The exchange's file.
    const QString file = QDir(exchange.path()).filePath(QStringLiteral("b0001.bil"));
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        QByteArray block;
        for (qint64 i = 0; i < records; ++i) {
            block += Record(i);
            if (block.size() > (1 << 20)) {
                f.write(block);
                block.clear();
            }
        }
        f.write(block);
    }
    std::printf("file: %lld records, %lld bytes\n", static_cast<long long>(records),
                static_cast<long long>(QFileInfo(file).size()));

    // The bulk road on the same records: decode, rate, store in batches (bulkBatch 0: left out).
    if (bulkBatch > 0) {
        TqvHuaWeiCC08File reader(exchange.path(), QDir(installation.UserFolder()).filePath(QStringLiteral("bulk.his")));
        TPBXHuaDan rater(LoadRatingTables());
        TqvBulkSettings bulk(dmConnect->ADOConnection.get());
        TqvHuaDanBulkStore store;
        std::vector<TqvFetchedHd> batch;
        std::vector<TqvRatedRow> rows;
        batch.reserve(size_t(bulkBatch));
        qint64 stored = 0;
        QElapsedTimer t;
        t.start();
        const double cpu0 = CpuSeconds();
        const auto flush = [&] {
            rows.resize(batch.size());
            for (size_t i = 0; i < batch.size(); ++i)
                rater.RateView(TqvHdView::Of(batch[i]), rows[i]);
            const std::vector<bool> ok = store.Store(rows);
            stored += std::count(ok.begin(), ok.end(), true);
            batch.clear();
        };
        reader.ScanPbxHdFile();
        reader.UpdatePbxHdFileInfo();
        reader.ReadNewHd([&](const TqvFetchedHd &r) {
            batch.push_back(r);
            if (qint64(batch.size()) >= bulkBatch)
                flush();
        });
        flush();
        const double s = double(t.nsecsElapsed()) / 1e9;
        std::printf("bulk road: %lld stored in %.1f s = %.0f records/s (CPU %.1f s)\n", static_cast<long long>(stored),
                    s, double(stored) / s, CpuSeconds() - cpu0);
    }
    DeleteCalls();

    // The PBX-file receive style.
    {
        TqvDataRecvStyle style;
        style.m_RecvStyleId = rsPbxFile;
        style.Save();
        TPbxHdFileOpt opt;
        opt.PbxHdFilePath = exchange.path();
        opt.PbxHdFileType = pftHuaweiCC08;
        opt.Save();
        if (live)
            THdProcessThread::SetLiveCallSink([](const TRatedHd &, const QString &) { ++g_shown; });
        QElapsedTimer t;
        t.start();
        const double cpu0 = CpuSeconds();
        StartPbxThreads();
        // Done when the read history has the whole file: it is written after each chunk was stored (the
        // call tables are counted once, afterwards, so that counting costs the run nothing).
        const auto wholeFileRead = [&] {
            QFile his(opt.HistoryFilePath);
            if (!his.open(QIODevice::ReadOnly))
                return false;
            const std::vector<TPbxHdFileInfo> h = IqvPbxHdFileRead::ParseHistory(his.readAll());
            return !h.empty() && h.front().ReadPos == h.front().Size && h.front().Size == quint64(records) * 118;
        };
        const bool done = WaitFor(wholeFileRead, 3600000, 20, 50) &&
                          (!live || WaitFor([&] { return g_shown.load() >= records; }, 600000, 20, 20));
        const double s = double(t.nsecsElapsed()) / 1e9;
        const double cpu = CpuSeconds() - cpu0;
        if (TPbxHdFileThread *thread = g_PbxHdFileThread.load()) {
            const TPbxHdFileThread::TStepTimes st = thread->StepTimes();
            const auto step = [](const char *name, qint64 wall, qint64 cpu) {
                std::printf("  %-8s %7.2f s (CPU %.2f s)\n", name, double(wall) / 1e9, double(cpu) / 1e9);
            };
            step("read", st.ReadNs, st.ReadCpuNs);
            step("rate", st.RateNs, st.RateCpuNs);
            step("guard", st.GuardNs, st.GuardCpuNs);
            step("store", st.StoreNs, st.StoreCpuNs);
            step("history", st.HistoryNs, st.HistoryCpuNs);
        }
        StopAllJfThreads();
        const int rows = StoredRows();
        std::printf("PBX-file receive style%s: %d stored in %.1f s = %.0f records/s (CPU %.1f s)%s\n",
                    live ? " with a live call page" : "", rows, s, double(rows) / s, cpu, done ? "" : " (not all)");
        THdProcessThread::SetLiveCallSink(nullptr);
    }
    return 0;
}
