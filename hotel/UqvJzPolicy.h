#pragma once
// The check-out policy (the one row of djjzshezhi) and the rounding of money.
//
// The policy turns a stay's check-in and check-out times into charged days, names the room state after a
// check-out, whether the phones are locked after it, and the accuracy of every money amount. One
// process-wide object, reached through g_JzPolicyMgr.GetPolicy(); the charge computation reloads it before
// each computation, the settings window assigns its members and saves it.
//
// Money rounding: QvRoundMoney rounds the decimal value the operator sees, halves away from zero
// (1.005 yuan to the fen is 1.01), to the fen, jiao or yuan; every rounding of the hotel's money goes
// through it (TqvJzPolicy::RoundMoney with the policy's accuracy).
#include <QDateTime>
#include <memory>

class TDataSet;

// The value rounded to the accuracy: 0 two decimals (fen), 1 one decimal (jiao), 2 whole yuan; any other
// value two decimals. Halves go away from zero, on the value's 15-digit decimal form.
double QvRoundMoney(double value, int moneyAccuracyType);

class TqvJzPolicy {
public:
    // The defaults, then Load.
    TqvJzPolicy();
    virtual ~TqvJzPolicy() = default;
    TqvJzPolicy(const TqvJzPolicy &) = default;
    TqvJzPolicy &operator=(const TqvJzPolicy &) = default;

    QDateTime Morning_reg_time; // 早晨登记时间: early check-in time — time of day (on day zero): a check-in at or
                                // before it adds Morning_day
    double Morning_day;      // 早晨登记加收天数: days added for an early check-in
    QDateTime Jiesuan_time1; // 结算时间1: first settlement time — start of the noon check-out window
    double Add_day1;         // 加收天数1: days added after the noon time
    QDateTime Jiesuan_time2; // 结算时间2: second settlement time — start of the evening check-out window
    double Add_day2;         // 加收天数2: days added after the evening time
    bool BDanRiJieZhangAdd; // 单日结帐加收: one-day minimum — a full-day stay charged fewer than 1 day is charged 1 day
    int FangTaiAfterJieZhang;  // 结帐后房态: room state after check-out — room state after a check-out (0 or 5)
    bool BLockPhoneAfterLeave; // lock the room's phones after check-out
    int MoneyAccuracyType;     // 金额精度: money rounding — 0 fen, 1 jiao, 2 yuan
    bool BGuoLvJuXiang;        // 过滤局向: filter free directions — carried unchanged

    void SetDefaults();
    // Reads the one row of djjzshezhi (through a query of its own); with no row the members keep their values.
    void Load();
    // Replaces the stored row by this policy, in one transaction: a failure leaves the stored row as it was.
    void Save();
    // The columns of the current row; MoneyAccuracyType and BLockPhoneAfterLeave only when present.
    void LoadFromDataSet(TDataSet *dataSet);
    void SaveToDataSet(TDataSet *dataSet) const;

    double RoundMoney(double value) const { return QvRoundMoney(value, MoneyAccuracyType); }
};

class TqvJzPolicyMgr {
public:
    TqvJzPolicyMgr() = default;
    TqvJzPolicyMgr(const TqvJzPolicyMgr &) = delete;
    TqvJzPolicyMgr &operator=(const TqvJzPolicyMgr &) = delete;

    // The shared policy: created and loaded on the first call, the same object afterwards (not reloaded).
    TqvJzPolicy &GetPolicy();
    // Forgets the policy (the next GetPolicy builds and loads it again): for a new database.
    void Reset() { m_policy.reset(); }

private:
    std::unique_ptr<TqvJzPolicy> m_policy;
};

extern TqvJzPolicyMgr g_JzPolicyMgr;
