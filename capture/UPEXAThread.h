#pragma once
// The billing boxes of the direct-dial edition: the device of the settings (platform's IBillingBox), the
// blocks exchanged with it, the settings written to the boxes (dial rights, restricted prefixes, dial
// parameters, clock) and the billing-box thread TPEXAThread, which polls every (box, card) pair of the
// phone users for stored call records (mode 0) or watches the business hall's pay-phone lines (mode 1).
//
// Every exchange with the device is one sequence — SelectBox, SelectCard, block operations, Release — and
// sequences never interleave: the thread and the main thread's settings actions take the device in turn
// (TqvBoxSequence). Only status 0 is success; the database changes only after the device said 0.
//
// Using it from the program:
//     StartPexaThreads();                              // StartJfThreads of the direct-dial edition
//     SetPexaRoomDialRight(3, "301");                  // check-out: the room's lines may only take calls
//     SetPexaRestrictedPrefixes(true);                 // after the restricted-prefix list was edited
//     StopPexaThreads();
// Without a device in the settings the thread posts one plain "no device" line and only sleeps, and every
// settings action says "no device"; the rest of the program runs on.
#include "capture/UJfThread.h"
#include "capture/format/UqvDataRecvStyle.h"
#include "platform/UqvBillingBox.h"
#include "rating/UBillingBoxLinks.h"
#include "rating/UHuaDan.h"

#include <QMutex>
#include <functional>
#include <memory>
#include <vector>

// Settings of the device (machine hive, key "BillingBoxOpt"): DriverLibrary, the absolute path of the box
// maker's driver library; SimulationFolder, the folder of the simulated device. Both empty: no device.
class TBillingBoxOpt : public TqvCaptureOptBase {
public:
    TBillingBoxOpt();
    void Load() override;
    void Save() override;
    QString DriverLibrary;
    QString SimulationFolder;
};

// The device of the settings, opened on first use; null when none is set or it cannot be opened
// (BillingBoxMissingText says why).
IBillingBox *BillingBox();
QString BillingBoxMissingText();
// Replaces the device (tests); null: opened again from the settings at the next use.
void SetBillingBox(std::unique_ptr<IBillingBox> device);

// One sequence on the device: holds it for the caller while the object lives and releases the box at the
// end (Release, also after an exception). On the main thread it waits at most 15 s for the thread's
// sequence and then raises "计费箱正忙，请稍后再试。".
class TqvBoxSequence {
public:
    explicit TqvBoxSequence(IBillingBox &device);
    ~TqvBoxSequence();
    TqvBoxSequence(const TqvBoxSequence &) = delete;
    TqvBoxSequence &operator=(const TqvBoxSequence &) = delete;
    // SelectBox(box), then SelectCard(card − 1) on 0; the last status.
    int Select(int box, int card);
    IBillingBox &Device() { return m_device; }

private:
    IBillingBox &m_device;
};

// --- blocks ------------------------------------------------------------------------------------------------

// A row of bohaocanshu.
struct TqvDialParam {
    QString strDialPrefix;
    int maxDialLength = 0;
    int DelayTime = 0;
};
// A (box, card) pair of the phone users.
struct TqvJiKaHao {
    int jxhao = 0;
    int kahao = 0;
};

// The state text of a dial right 0..3 (stored in JiXiangPeiZhi.strKTState); empty outside.
QString PexaDialStateText(int callRight);
// CallRight + (jfStyle 0 → 0, 1 → 32, 2 → 96) + (LineType 1 → 16) + RingDetect.
int PexaLineWord(const TPhoneUser &user);
// The first 32 prefixes as 4-byte entries (three digits, 0 as 0x0A, 0xAA after a shorter prefix, then 0),
// then AA AA AA AA. A character that is no decimal digit raises.
QByteArray PexaRestrictedPrefixBlock(const QStringList &prefixes);
// The first 32 rows as 8-byte entries (four digits as above, 0, 0, DelayTime × 10, maxDialLength), then
// AA AA AA AA 00 00 AA AA. A prefix character that is no decimal digit raises.
QByteArray PexaDialParamBlock(const std::vector<TqvDialParam> &rows);
// Year within the century, month, day, hour, minute, second, each as the BCD byte of its two digits.
TBoxClockBlock PexaClockBlock(const QDateTime &time);
// The digits of dialled-digit words: 10 is 0, 165 none, any other value its decimal text.
QString PexaDigits(const qint32 *words, int count);
// The date-time of six BCD words (year within the century; `raiseYear`: only a year below 99 gets 2000
// added, else always); invalid when they form none.
QDateTime PexaBcdDateTime(const qint32 *words, bool onlyBelow99 = false);
// A record block as a call record of box and card: false (skipped) for line index 32, an empty number or a
// start that is no date-time.
bool DecodePexaRecord(const TBoxRecordBlock &block, int box, int card, TqvFetchedHd &record);

// --- tables ------------------------------------------------------------------------------------------------

std::vector<TqvJiKaHao> LoadPexaBoxCards();
// The business hall's pay phones on billing boxes, in the order the monitor shows them.
std::vector<TPhoneUser> LoadPexaYytPhones();
QStringList LoadPexaRestrictedPrefixes();
std::vector<TqvDialParam> LoadPexaDialParams();

// --- settings written to the boxes ---------------------------------------------------------------------------

// Writes the phone's dial right (CallRight) into its line word and its pick-up delay, then stores the
// phone's row and the DialRight of the stays of its room. Only when the device answered 0 all the way:
// otherwise a tray notice names the phone and nothing is stored; false. False also without a device.
bool WritePexaDialRight(TPhoneUser &user);
// Every phone of the room gets the dial right (the billing-box side of the hotel's SetRoomPhoneDialRight,
// installed by the composition root); false when the room has no phone (tray notice) or the last
// write failed.
bool SetPexaRoomDialRight(int dialRight, const QString &room);
// Inside an open sequence on the phone's box and card: bars the line (dial right 3); the phone's row is
// changed only when the device wrote the line word. True when it did.
bool LockPexaLineAfterCall(IBillingBox &device, TPhoneUser &user);
// The restricted prefixes, the dial parameters, the clock (the server's time) to every (box, card) pair;
// with `progress` a progress window on a desktop. A pair the device refuses is skipped (-1 beeps). Returns
// the pairs written; raises without a device.
int SetPexaRestrictedPrefixes(bool progress);
int SetPexaDialParams(bool progress);
int CalibratePexaClock(bool progress);

// --- the thread ----------------------------------------------------------------------------------------------

enum TPexaMode : int { pmPolling = 0, pmMonitor = 1 };

class TPEXAThread : public TJfThread {
    Q_OBJECT
public:
    // Loads the (box, card) pairs and the business-hall phones on the creating thread.
    explicit TPEXAThread(int mode);
    ~TPEXAThread() override;
    int Mode() const { return m_mode; }
    // Polls done (mode 0: pairs; mode 1: phones), for tests and the status line.
    qint64 Polls() const { return m_polls.load(); }
    // The poll's pause, 10 ticks in mode 0 and 100 ms in mode 1 unless set (tests shorten it).
    static void SetPollPauseMs(int ms);

protected:
    void Execute() override;

private:
    // The device, or null after saying once that there is none.
    IBillingBox *DeviceOrSayNone();
    void PollLoop();
    void MonitorLoop();
    // Reads, rates and stores every waiting record of the selected card; the last device status.
    int ReadRecords(IBillingBox &device, int box, int card);
    void ShowBoxStatus(IBillingBox &device, int status);
    void BarRoomsWithoutDeposit();

    int m_mode;
    std::vector<TqvJiKaHao> m_pairs;
    std::vector<TPhoneUser> m_yytPhones;
    size_t m_pollPos = 0;
    std::unique_ptr<TPEXAHuaDan> m_rater;
    QStringList m_roomsToBar; // deposit used up: their lines get dial right 3 after the sequence
    bool m_noDeviceShown = false;
    std::atomic<qint64> m_polls{0};
};

extern std::atomic<TPEXAThread *> PEXAThread;
// The monthly-statistics thread and, when none runs, a billing-box thread in polling mode.
void StartPexaThreads();
// Stops every billing-box thread, then the monthly-statistics thread.
void StopPexaThreads();
// The business-hall monitor's start: a billing-box thread in monitoring mode when none runs.
void StartPexaMonitorThread();

// --- what the windows and the hotel plug in ------------------------------------------------------------------

// The monitor's row of a business-hall phone (main thread), keyed by box, card, line and phone number.
using TPexaMonitorSink = std::function<void(const TqvBoxLineState &state)>;
void SetPexaMonitorSink(TPexaMonitorSink sink);
// The three texts of a monitor row: empty when idle; else the number dialled, the start ("yyyy-MM-dd
// HH:mm:ss", the date alone at midnight, empty when not known) and the elapsed time "HH:mm:ss".
QStringList PexaMonitorTexts(const TqvBoxLineState &state);
// The business-hall monitor: the capture threads stopped, a monitoring box thread reporting to `update`;
// StopPexaLineMonitor ends it and the boxes are polled again (nothing when it does not run).
void StartPexaLineMonitor(TPexaMonitorSink update);
void StopPexaLineMonitor();
// The live call page's box-status entry (main thread): the box clock as text, the last device status.
using TPexaBoxStatusSink = std::function<void(const QString &clock, int status)>;
void SetPexaBoxStatusSink(TPexaBoxStatusSink sink);
// The stay check after each box call (main thread): recomputes the charges of the room's in-house stay
// under deposit control and answers true when its deposit is used up. Installed by the composition root
// (the hotel model is above this folder); without one nothing is checked.
using TPexaStayBalanceCheck = std::function<bool(const QString &room)>;
void SetPexaStayBalanceCheck(TPexaStayBalanceCheck check);
// Every rated box call after it was stored (the live call page), main thread.
using TPexaCallSink = std::function<void(const TRatedHd &call)>;
void SetPexaCallSink(TPexaCallSink sink);
