#include "tests/soak/SoakCallStream.h"

#include "capture/format/UqvFetchedHd.h"
#include "rating/UHdRejects.h"
#include "rating/UHuaDan.h"
#include "rating/UHuaDanStore.h"

#include <QDateTime>
#include <QThread>

TSoakCallStream::TSoakCallStream(const TSoakRun &run)
    : m_run(run), m_random(run.settings.SeedOf(-1)), m_log(run.CallLog())
{
}

void TSoakPhone::Store(std::vector<TCall> &calls)
{
    std::vector<TRatedHd> rated;
    std::vector<TCall *> toStore;
    for (TCall &call : calls) {
        TqvFetchedHd record;
        record.m_zj = QStringLiteral("8") + call.room;
        record.m_bj = call.number;
        record.m_trkNum = QStringLiteral("01");
        record.m_qssj = call.stamp;
        record.SetDuration(call.seconds);
        record.m_zzsj = record.m_qssj.addSecs(call.seconds);
        call.entry[QStringLiteral("op")] = QStringLiteral("call");
        call.entry[QStringLiteral("number")] = call.number;
        call.entry[QStringLiteral("room")] = call.room;
        call.entry[QStringLiteral("time")] = call.stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!RateOrReject(m_rater, record)) {
            call.entry[QStringLiteral("outcome")] = QStringLiteral("error");
            call.entry[QStringLiteral("text")] = QStringLiteral("not rated");
            continue;
        }
        rated.push_back(m_rater.RatedCall());
        toStore.push_back(&call);
    }
    std::vector<bool> stored;
    QString failure;
    const qint64 begin = SoakNowMs();
    try {
        stored = TqvHuaDanStore().Store(rated);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    const qint64 ack = SoakNowMs();
    for (size_t i = 0; i < toStore.size(); ++i) {
        QJsonObject &entry = toStore[i]->entry;
        if (i < stored.size() && stored[i]) {
            entry[QStringLiteral("outcome")] = QStringLiteral("done");
            entry[QStringLiteral("begin")] = begin;
            entry[QStringLiteral("ack")] = ack;
        } else {
            entry[QStringLiteral("outcome")] = QStringLiteral("error");
            entry[QStringLiteral("text")] = failure.isEmpty() ? QStringLiteral("not stored") : failure;
        }
    }
}

void TSoakCallStream::Run(qint64 endMs)
{
    TSoakPhone phone;
    const qint64 startMs = SoakNowMs();
    const double perMs = m_run.settings.callsPerSecond / 1000.0;
    qint64 made = 0;
    auto between = [this](int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); };
    while (SoakNowMs() < endMs) {
        // The exchange's moment: the host's clock, which the server shares (its time as the program reads it is
        // rounded to the second).
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(SoakNowMs());
        std::vector<TSoakPhone::TCall> calls;
        const int batch = between(1, 3);
        for (int i = 0; i < batch; ++i) {
            TSoakPhone::TCall call;
            call.room = m_run.rooms.at(between(0, static_cast<int>(m_run.rooms.size()) - 1));
            call.number = QStringLiteral("020%1").arg(10000000 + made++);
            // Made at the server's time or up to two seconds before (whole seconds: the exchange stamps no
            // fractions); now and then reported late, half of those within the run or a little before it (the
            // check-ins typed earlier reach back four minutes), the others up to an hour before; now and then from
            // an exchange whose clock runs ahead or behind by seconds to five minutes, stored at once.
            const QDateTime madeAt = now.addSecs(-between(0, 4) / 2).addMSecs(-now.time().msec());
            int late = 0, ahead = 0, behind = 0;
            const int kind = between(1, 40);
            const auto offset = [&between] { return between(1, 2) == 1 ? between(1, 30) : between(31, 300); };
            if (kind <= 8) {
                const int sinceStart = static_cast<int>((SoakNowMs() - startMs) / 1000);
                late = between(1, 2) == 1 ? between(3, sinceStart + 240) : between(60, 3600);
            } else if (kind <= 14) {
                ahead = offset();
            } else if (kind <= 17) {
                behind = offset();
            }
            call.stamp = late > 0 ? madeAt.addSecs(-late) : madeAt.addSecs(ahead - behind);
            call.seconds = between(1, late > 0 ? qMin(900, late) : 900);
            if (late > 0)
                call.entry[QStringLiteral("late")] = late;
            if (ahead > 0)
                call.entry[QStringLiteral("ahead")] = ahead;
            if (behind > 0)
                call.entry[QStringLiteral("behind")] = behind;
            calls.push_back(call);
        }
        phone.Store(calls);
        for (const TSoakPhone::TCall &call : calls)
            m_log.Write(call.entry);
        // The rate: the next batch when its calls are due.
        const qint64 due = qMin(startMs + static_cast<qint64>(made / perMs), endMs);
        const qint64 wait = due - SoakNowMs();
        if (wait > 0)
            QThread::msleep(static_cast<unsigned long>(wait));
    }
}
