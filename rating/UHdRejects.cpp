/*
 * Rates calls and sends those that fail to the rejected-records file. ReRateRejectedHd takes over
 * the waiting lines, puts unreadable ones back, then goes batch by batch: rate, store, shorten the
 * work file. The work file goes after the last batch, and the counts are reported.
 */
#include "rating/UHdRejects.h"

#include "rating/UHuaDanStore.h"

namespace {
// Calls per store step, and so between two rewrites of the work file.
const int kReRateBatch = 500;
} // namespace

bool RateOrReject(THuaDan &rater, const TqvFetchedHd &record)
{
    try {
        rater.Rate(record);
        return true;
    } catch (const std::exception &e) {
        // Exception carries its message as a QString; for other exceptions what() is decoded from
        // the local 8-bit encoding.
        const Exception *ex = dynamic_cast<const Exception *>(&e);
        RejectHd(record, rater.Kind(), QStringLiteral("rate"), ex ? ex->Message() : QString::fromLocal8Bit(e.what()));
        return false;
    }
}

TReRateResult ReRateRejectedHd()
{
    TReRateResult result;
    // Take the file over: what a crashed run left in the work file comes first.
    const QStringList lines = TakeRejectedHdForReRating();
    QList<TRejectedHd> entries;
    QStringList unreadable;
    for (const QString &line : lines) {
        TRejectedHd e;
        if (RejectedHdFromLine(line, e))
            entries << e;
        else
            unreadable << line;
    }
    // Put back before the first batch, because the rewritten work file holds only readable calls.
    if (!unreadable.isEmpty())
        ReturnRejectedHdLines(unreadable);

    // Filled when the first call needs them and shared by both raters. Declared before the raters,
    // so destroyed after them.
    std::unique_ptr<TRatingTables> tables;
    std::unique_ptr<THuaDan> raters[2];
    TqvHuaDanStore store;
    qsizetype next = 0;
    while (next < entries.size()) {
        std::vector<TRatedHd> batch;
        // With 1200 entries the batches end at 500, 1000 and 1200.
        const qsizetype end = std::min(entries.size(), next + kReRateBatch);
        for (; next < end; ++next) {
            const TRejectedHd &e = entries.at(next);
            ++result.Total;
            std::unique_ptr<THuaDan> &rater = raters[e.Kind == TRaterKind::Pexa ? 1 : 0];
            if (!rater) {
                if (!tables)
                    tables = std::make_unique<TRatingTables>(LoadRatingTables());
                rater = CreateRater(e.Kind, *tables);
                for (const QString &w : rater->LoadWarnings())
                    NotifyRatingStatus(TqvRatingEvent::LoadWarning, w);
            }
            if (RateOrReject(*rater, e.Record))
                batch.push_back(rater->RatedCall());
            else
                ++result.RejectedAgain;
        }
        const std::vector<bool> stored = store.Store(batch);
        // stored[i] answers for batch[i]; calls that failed rating are not in the batch and were
        // counted above.
        for (size_t i = 0; i < stored.size(); ++i) {
            if (stored[i]) {
                ++result.Stored;
                result.StoredCalls << batch[i];
            } else {
                ++result.RejectedAgain;
            }
        }
        // What is left of the work, so that a crash does not store a call twice.
        QStringList rest;
        // next already stands behind this batch, so only calls not yet tried are kept.
        for (qsizetype i = next; i < entries.size(); ++i)
            rest << RejectedHdToLine(entries.at(i));
        KeepReRatingWork(rest);
    }
    EndReRatingWork();
    NotifyRatingStatus(TqvRatingEvent::ReRated,
                       QStringLiteral("待处理话单重新计费完毕：共 %1 条，保存 %2 条，仍未处理 %3 条。")
                           .arg(result.Total)
                           .arg(result.Stored)
                           .arg(result.RejectedAgain));
    return result;
}
