// The rating object's lookups (prefix trees and hashes) give what plain scans of the loaded rows give:
// areas and prefixes from the last row to the first, tariff codes and phone users from the first. Checked
// on random tables whose codes overlap a lot (few digits, short codes, repeated codes), on the record road
// (Rate) and on the bulk road (RateView); the cost rounded once to the fen as the decimal rounding does.
#include "platform/db/UDbFormat.h"
#include "rating/UqvPrefixIndex.h"
#include "tests/rating/RatingTestData.h"

#include <QRandomGenerator>
#include <cmath>
#include <gtest/gtest.h>

using namespace ratingtest;

namespace {

// startsWith is true for an empty prefix, so without the first test a row with an empty code would
// match every number.
bool Begins(const QString &prefix, const QString &text)
{
    return !prefix.isEmpty() && text.startsWith(prefix);
}

// The rating written as straight scans over the rows.
struct ScanRater {
    // Held by reference: the tables must outlive the scanner and keep their row order, since order
    // decides which of several matches wins.
    const TRatingTables &t;
    struct Result {
        int kind = 4;
        TArea area;
        QString called;
        double fxs = 1.0;
        double cost = 0;
        QString userName;
    };

    // A configured list replaces the built-in prefix instead of adding to it. Class 0 is tested
    // first because "00" numbers also begin with "0": with both lists empty, "0012" gives 0,
    // "0129" gives 1 and "912" gives 8.
    int Classify(const QString &bj) const
    {
        auto test = [&](const QStringList &list, const char *builtIn) {
            if (list.isEmpty())
                return bj.startsWith(QLatin1String(builtIn));
            for (qsizetype i = list.size() - 1; i >= 0; --i)
                if (Begins(list.at(i), bj))
                    return true;
            return false;
        };
        if (test(t.GjIdList, "00"))
            return 0;
        if (test(t.GnIdList, "0"))
            return 1;
        return 8;
    }
    // With rows in ascending code order, the last match is also the longest prefix: for "0129" and
    // the codes "0", "01" and "012" it returns "012". Among equal codes the later row wins. The
    // pointer leads into rows and is null when nothing matches.
    static const TArea *Match(const std::vector<TArea> &rows, const QString &bj)
    {
        for (size_t i = rows.size(); i-- > 0;)
            if (Begins(rows[i].AreaCode, bj))
                return &rows[i];
        return nullptr;
    }
    // A code absent from the table still gets a price, from built-in rates chosen by kind; kinds
    // 2, 3 and 4 share the last set.
    TFeiLvDaiMa Tariff(const QString &code, int kind) const
    {
        for (const TFeiLvDaiMa &d : t.DaiMa)
            if (d.strDaiMa == code)
                return d;
        if (kind == 0)
            return Code(code, 0, 60, 0, 6, 0.8);
        if (kind == 1)
            return Code(code, 0, 60, 0, 6, 0.07);
        return Code(code, 180, 180, 0.2, 60, 0.18);
    }
    // The last row that fits prefix, time and the extra condition sets fxs; without one, fxs stays
    // as it was. Both ends of a band are included, to the millisecond: one ending at 18:00:00
    // excludes 18:00:00.500. A band whose start lies after its end matches nothing. The code "0"
    // skips numbers beginning with "00", though it is their prefix.
    template <class Row, class Extra>
    static bool Coef(const std::vector<Row> &rows, const QString &bj, const QDateTime &at, double &fxs, Extra extra)
    {
        const qint64 ms = at.time().msecsSinceStartOfDay();
        for (size_t i = rows.size(); i-- > 0;) {
            const Row &r = rows[i];
            if (!Begins(r.AreaCode, bj) || (r.AreaCode == QLatin1String("0") && bj.startsWith(QLatin1String("00"))))
                continue;
            if (r.StartSeconds * 1000 <= ms && r.EndSeconds * 1000 >= ms && extra(r)) {
                fxs = r.XiShu;
                return true;
            }
        }
        return false;
    }

    Result Rate(const TqvFetchedHd &rec) const
    {
        Result out;
        TPhoneUser user;
        bool found = false;
        for (const TPhoneUser &u : t.Users)
            if (u.PhoneNum == rec.m_zj) {
                user = u;
                found = true;
                break;
            }
        if (!found) {
            // An unregistered phone pays the surcharges and, through jfStyle 0, also gets the free
            // time of the area's Delay.
            user.UserName = QStringLiteral("用户未登记");
            user.BeAddFee = true;
            user.jfStyle = 0;
        }
        out.userName = user.UserName;
        out.called = rec.m_bj;
        const int cls = Classify(rec.m_bj);
        const TArea *a = nullptr;
        // Fewer default rows than expected yield null; the area then stays empty and its empty
        // code leads to the built-in rates.
        auto def = [&](size_t row) { return row < t.DefAreas.size() ? &t.DefAreas[row] : nullptr; };
        if (cls == 0) {
            out.kind = 0;
            a = Match(t.GjAreas, rec.m_bj);
            if (!a)
                a = def(0);
        } else if (cls == 1) {
            out.kind = 1;
            a = Match(t.GnAreas, rec.m_bj);
            if (!a)
                a = def(1);
        } else if ((a = Match(t.IpAreas, rec.m_bj))) {
            // Reached only by class 8 numbers. This table goes before TsAreas, so a number found
            // in both is rated as kind 3.
            out.kind = 3;
        } else if ((a = Match(t.TsAreas, rec.m_bj))) {
            out.kind = 2;
            // From here on the area code stands in for the dialled number, also in the discount
            // lookups: "9120" matched by area "91" no longer meets a band for "912".
            if (a->strDaiMa.compare(QLatin1String("zhtm"), Qt::CaseInsensitive) == 0)
                out.called = a->AreaCode;
        } else {
            out.kind = 4;
            a = def(2);
        }
        if (a)
            out.area.AssignArea(*a);
        const QDate d = rec.m_qssj.date();
        out.fxs = 1.0;
        // The three tables are tried in turn until the factor differs from 1.0. A matching row
        // whose own factor is 1.0 therefore does not stop the search. Comparing exactly is sound
        // because the factor is assigned, not calculated.
        Coef(t.Sjd, out.called, rec.m_qssj, out.fxs, [](const TSjdYouHui &) { return true; });
        if (out.fxs == 1.0)
            Coef(t.RiQi, out.called, rec.m_qssj, out.fxs,
                 [&](const TRiQiYouHui &r) { return r.Yue == d.month() && r.Ri == d.day(); });
        // Qt counts Monday as 1 to Sunday as 7; the remainder turns Sunday into 0, as Week stores
        // it.
        if (out.fxs == 1.0)
            Coef(t.XinQi, out.called, rec.m_qssj, out.fxs,
                 [&](const TXinQiYouHui &r) { return r.Week == d.dayOfWeek() % 7; });
        auto cost = [&](const QString &code) {
            const TFeiLvDaiMa f = Tariff(code, out.kind);
            // Both divisions round up to whole units, so sdJCMS and JCMS must not be zero. With
            // sdSeconds 180 and both units 60, a 200-second call has (180+59)/60 = 3 first units
            // and (20+59)/60 = 1 further unit. A one-second call already pays all 3 first units; a
            // zero-second call pays none.
            const qint64 sd = rec.m_thsc > 0 ? (f.sdSeconds + f.sdJCMS - 1) / f.sdJCMS : 0;
            const qint64 n = rec.m_thsc >= f.sdSeconds ? (rec.m_thsc - f.sdSeconds + f.JCMS - 1) / f.JCMS : 0;
            const double base = sd * f.sdFeiLv + n * f.FeiLv;
            double c = base * out.fxs;
            // Percentages apply to the undiscounted base. Base 1.00, factor 0.5, fwFJ 10, qtFJ 5
            // and hdFJ 0.20 give 0.50 + 0.15 + 0.20 = 0.85.
            if (user.BeAddFee)
                c += base * (f.fwFJ + f.qtFJ) * 0.01 + f.hdFJ;
            return c;
        };
        out.cost = cost(out.area.strDaiMa);
        // Kind 3 pays two tariffs for the same duration, surcharges included in each. The sum
        // stays unrounded until the end: two parts of 0.004 make 0.01, not 0.
        if (out.kind == 3)
            out.cost += cost(out.area.strDaiMa2);
        // The limit is strict: with Delay 10, 9 seconds are free and 10 are charged in full.
        // Surcharges are waived too.
        if (user.jfStyle == 0 && rec.m_thsc < out.area.Delay)
            out.cost = 0;
        out.cost = dbfmt::RoundTo(out.cost, 2); // the charge, once to the fen on its decimal value
        return out;
    }
};

class Random {
public:
    explicit Random(quint32 seed) : m_gen(seed) {}
    // Both bounds are included; bounded leaves out its upper limit, hence the added one.
    int Int(int lo, int hi) { return static_cast<int>(m_gen.bounded(lo, hi + 1)); }
    // A digit repeated in the alphabet is drawn more often: "0012" yields a zero half of the time.
    QString Digits(int minLen, int maxLen, const char *alphabet = "0129")
    {
        const int n = Int(minLen, maxLen);
        const int k = static_cast<int>(qstrlen(alphabet));
        QString s;
        for (int i = 0; i < n; ++i)
            s += QLatin1Char(alphabet[Int(0, k - 1)]);
        return s;
    }
    QString Time()
    {
        return QStringLiteral("%1:%2:%3")
            .arg(Int(0, 23), 2, 10, QLatin1Char('0'))
            .arg(Int(0, 59), 2, 10, QLatin1Char('0'))
            .arg(Int(0, 59), 2, 10, QLatin1Char('0'));
    }
    // Needs a non-empty vector and returns a reference into it.
    template <class T> const T &Pick(const std::vector<T> &v)
    {
        return v[static_cast<size_t>(Int(0, static_cast<int>(v.size()) - 1))];
    }

private:
    QRandomGenerator m_gen;
};

TRatingTables RandomTables(Random &rnd)
{
    TRatingTables t;
    // "zhtm", "MISSING" and the empty code have no tariff row, so they exercise the built-in
    // rates.
    const std::vector<QString> codes = {"A", "B", "C", "D", "E", "zhtm", "MISSING", ""};
    // The two unit lengths are drawn from 1 upwards because the rating divides by them.
    for (const char *c : {"A", "B", "C", "D", "E", "A"}) // "A" twice: the first row counts
        t.DaiMa.push_back(Code(c, rnd.Int(0, 200), rnd.Int(1, 120), rnd.Int(0, 50) / 100.0, rnd.Int(1, 90),
                               rnd.Int(0, 90) / 100.0, rnd.Int(0, 3) / 10.0, rnd.Int(0, 10), rnd.Int(0, 10)));
    // The running number in the name tells rows with equal codes apart, so choosing the wrong
    // duplicate shows up in AreaName.
    auto areas = [&](std::vector<TArea> &rows, int count, const char *alphabet) {
        for (int i = 0; i < count; ++i)
            rows.push_back(Area(rnd.Digits(1, 4, alphabet), QStringLiteral("地%1").arg(i), rnd.Pick(codes),
                                rnd.Pick(codes), rnd.Int(0, 2) == 0 ? rnd.Int(0, 30) : 0));
        // As loaded: ascending AreaCode (equal codes keep their order).
        std::stable_sort(rows.begin(), rows.end(),
                         [](const TArea &a, const TArea &b) { return a.AreaCode < b.AreaCode; });
    };
    areas(t.GjAreas, rnd.Int(0, 40), "0012");
    areas(t.GnAreas, rnd.Int(0, 40), "0129");
    areas(t.IpAreas, rnd.Int(0, 10), "129");
    areas(t.TsAreas, rnd.Int(0, 40), "0129");
    for (int i = rnd.Int(0, 3); i > 0; --i)
        t.DefAreas.push_back(Area(QStringLiteral("默认%1").arg(i), QStringLiteral("默认地%1").arg(i), rnd.Pick(codes)));
    const std::vector<double> factors = {0.5, 0.8, 1.0, 0.3};
    // About one row in five has the code "0", to reach the exception for "00" numbers. Start and
    // end are drawn independently, so bands that can never match occur as well.
    for (int i = rnd.Int(0, 30); i > 0; --i)
        t.Sjd.push_back(Band<TSjdYouHui>(rnd.Int(0, 4) == 0 ? QStringLiteral("0") : rnd.Digits(1, 3), rnd.Time(),
                                         rnd.Time(), rnd.Pick(factors)));
    for (int i = rnd.Int(0, 30); i > 0; --i) {
        TRiQiYouHui r = Band<TRiQiYouHui>(rnd.Digits(1, 3), rnd.Time(), rnd.Time(), rnd.Pick(factors));
        // Calls fall between 1 January and 10 February, so these few months and days are hit often
        // enough to matter.
        r.Yue = rnd.Int(1, 2);
        r.Ri = rnd.Int(1, 4);
        t.RiQi.push_back(r);
    }
    for (int i = rnd.Int(0, 30); i > 0; --i) {
        TXinQiYouHui r = Band<TXinQiYouHui>(rnd.Digits(1, 3), rnd.Time(), rnd.Time(), rnd.Pick(factors));
        r.Week = rnd.Int(0, 6);
        t.XinQi.push_back(r);
    }
    // Up to 20 users share ten phone numbers, which forces duplicates; their names show whether
    // the first row was taken.
    for (int i = rnd.Int(0, 20); i > 0; --i)
        t.Users.push_back(User(QStringLiteral("80%1").arg(rnd.Int(0, 9)), QStringLiteral("用户%1").arg(i), "部门", "",
                               rnd.Int(0, 1) == 1, rnd.Int(0, 2)));
    for (int i = rnd.Int(0, 3); i > 0; --i)
        t.GjIdList << rnd.Digits(1, 3, "0012");
    for (int i = rnd.Int(0, 3); i > 0; --i)
        t.GnIdList << rnd.Digits(1, 3, "0129");
    return t;
}

} // namespace

TEST(RatingEquivalence, PrefixTreeGivesTheLastMatchingRowOfAScan)
{
    Random rnd(20240301);
    for (int round = 0; round < 200; ++round) {
        QStringList keys;
        // Some keys are empty on purpose: they keep their row number but must never match.
        for (int i = rnd.Int(0, 60); i > 0; --i)
            keys << (rnd.Int(0, 15) == 0 ? QString() : rnd.Digits(1, 5, "012"));
        TqvPrefixIndex index;
        index.Build(keys);
        for (int probe = 0; probe < 50; ++probe) {
            const QString number = rnd.Digits(0, 8, "012");
            int expected = -1;
            for (qsizetype i = keys.size() - 1; i >= 0 && expected < 0; --i)
                if (Begins(keys.at(i), number))
                    expected = static_cast<int>(i);
            ASSERT_EQ(index.LastMatch(number), expected) << number.toStdString();
            // ForEachPrefix visits exactly the matching rows.
            QList<int> visited;
            index.ForEachPrefix(number, [&](const int *b, const int *e) {
                for (const int *p = b; p != e; ++p)
                    visited << *p;
            });
            // The visiting order is left open, so the rows are sorted before comparing; a row
            // visited twice would still fail.
            std::sort(visited.begin(), visited.end());
            QList<int> all;
            for (qsizetype i = 0; i < keys.size(); ++i)
                if (Begins(keys.at(i), number))
                    all << static_cast<int>(i);
            ASSERT_EQ(visited, all);
        }
    }
}

TEST(RatingEquivalence, RatingMatchesScansOnRandomTables)
{
    Random rnd(7771);
    const QDateTime base = At("2024-01-01 00:00:00");
    int compared = 0;
    for (int round = 0; round < 150; ++round) {
        const TRatingTables tables = RandomTables(rnd);
        TPBXHuaDan rater(tables);
        ScanRater scan{tables};
        for (int i = 0; i < 80; ++i) {
            TqvFetchedHd rec;
            // Extensions 8010 to 8012 are never registered, which covers the unknown user.
            rec.m_zj = QStringLiteral("80%1").arg(rnd.Int(0, 12));
            // Four numbers in five start with digits rich in zeros, to reach classes 0 and 1; the
            // rest are arbitrary and may be empty.
            rec.m_bj =
                rnd.Int(0, 4) == 0 ? rnd.Digits(0, 9, "0129") : rnd.Digits(1, 3, "0012") + rnd.Digits(0, 8, "0129");
            rec.m_qssj = base.addSecs(static_cast<qint64>(rnd.Int(0, 40 * 24 * 3600)));
            rec.SetDuration(rnd.Int(0, 400));
            rater.Rate(rec);
            const ScanRater::Result want = scan.Rate(rec);
            const std::string where = QStringLiteral("round %1, number %2").arg(round).arg(rec.m_bj).toStdString();
            ASSERT_EQ(rater.m_hdKind, want.kind) << where;
            ASSERT_EQ(rater.AreaCode, want.area.AreaCode) << where;
            ASSERT_EQ(rater.AreaName, want.area.AreaName) << where;
            ASSERT_EQ(rater.m_bj, want.called) << where;
            ASSERT_DOUBLE_EQ(rater.m_fxs, want.fxs) << where;
            // Both costs are already rounded to the fen, so the tolerance absorbs only
            // floating-point noise and a difference of one fen fails.
            ASSERT_NEAR(rater.m_huafei, want.cost, 1e-9 * std::max(1.0, std::fabs(want.cost))) << where;
            ASSERT_EQ(rater.m_pUser->UserName, want.userName) << where;
            // The bulk road on the same record.
            TqvHdView view;
            view.m_zj = rec.m_zj;
            view.m_bj = rec.m_bj;
            view.m_qssj = TqvHdStamp::FromDateTime(rec.m_qssj);
            view.SetDuration(rec.m_thsc);
            // The view points into rec, which has to stay alive while the view is rated.
            view.m_callType = &rec.m_callType;
            TqvRatedRow row;
            rater.RateView(view, row);
            ASSERT_EQ(row.m_hdKind, want.kind) << where;
            // The bulk road reports "no area" as a null pointer, which corresponds to the scan's
            // empty area code.
            ASSERT_EQ(row.Area ? row.Area->AreaCode : QString(), want.area.AreaCode) << where;
            ASSERT_EQ(row.AreaName, want.area.AreaName) << where;
            ASSERT_EQ(row.m_bj, want.called) << where;
            ASSERT_DOUBLE_EQ(row.m_fxs, want.fxs) << where;
            ASSERT_NEAR(row.m_huafei, want.cost, 1e-9 * std::max(1.0, std::fabs(want.cost))) << where;
            ASSERT_EQ(row.User->UserName, want.userName) << where;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 150 * 80);
}
