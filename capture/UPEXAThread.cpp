/*
 * Reads call records from billing boxes, has them rated and stored, and writes dial rights,
 * prefixes, dial parameters and the clock back to the boxes. The main thread and the box thread
 * share one device; a TqvBoxSequence holds it from before the selection of a box and card until
 * the release. The thread either polls box and card pairs in turn or watches single phones, and in
 * both modes records pass through ReadRecords to the rater and then to the main thread for
 * storing. Rooms to be barred are collected meanwhile and handled once the sequence has ended.
 */
#include "capture/UPEXAThread.h"

#include "capture/UHdProcessThread.h"
#include "capture/UPbxHdFileThread.h"
#include "capture/UYueTongJiThread.h"
#include "core/UdmConnect.h"
#include "core/UqvJfThreadControl.h"
#include "core/Uqvsqlfunc.h"
#include "platform/Exception.h"
#include "platform/Uqvdatetimefunc.h"
#include "platform/db/UADODataSet.h"
#include "rating/UHdRejects.h"
#include "rating/UHuaDanStore.h"
#include "rating/URatingDb.h"
#include "ui/Ufrmprogress.h"
#include "ui/Ufrmtraypopupwindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>

std::atomic<TPEXAThread *> PEXAThread{nullptr};

namespace {

// The device and the lock that keeps sequences apart.
QMutex g_boxDeviceLock;
std::unique_ptr<IBillingBox> g_boxDevice;
bool g_boxOpened = false;
QString g_boxMissing;
// Held for a whole sequence, while g_boxDeviceLock guards just the pointer and its opening state.
// Being recursive, it lets a thread that holds it start another sequence.
QRecursiveMutex g_boxSequenceLock;

// Guards the three callbacks below. Users copy a callback under the lock and call the copy after
// unlocking, so a slow callback does not block the setters.
QMutex g_pexaSinkLock;
TPexaMonitorSink g_monitorSink;
TPexaBoxStatusSink g_boxStatusSink;
TPexaStayBalanceCheck g_stayCheck;

// Negative means no override, and PollPauseMs then goes by the mode; 0 counts as a set value.
std::atomic_int g_pollPauseMs{-1};

bool OnMainThreadNow()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

bool DesktopMainThread()
{
    // The cast fails for an application without widgets, so beeps and progress windows are left
    // out there.
    return qobject_cast<QApplication *>(QCoreApplication::instance()) && OnMainThreadNow();
}

void Beep()
{
    if (DesktopMainThread())
        QApplication::beep();
}

// Decodes one BCD byte: 0x25 gives 25. A nibble above 9 or a bit above the low byte lowers `ok`,
// which is not raised again here, so one flag covers a row of fields; the caller sets it to true
// first.
int BcdValue(qint32 word, bool &ok)
{
    const int hi = (word >> 4) & 0x0F, lo = word & 0x0F;
    ok = ok && hi <= 9 && lo <= 9 && (word & ~0xFF) == 0;
    return hi * 10 + lo;
}

int Bcd(int value)
{
    // 47 becomes 0x47, that is 71; just the last two decimal digits survive.
    return ((value / 10) % 10) << 4 | (value % 10);
}

// A prefix's first `width` digits as box bytes: a digit 0 as 0x0A, positions after the prefix 0xAA.
QByteArray PrefixBytes(const QString &prefix, int width)
{
    // For width 3, "0755" gives 0A 07 05 and "9" gives 09 AA AA. Characters beyond the width are
    // dropped unchecked, while a non-digit within it throws.
    QByteArray out(width, char(0xAA));
    for (int i = 0; i < width && i < prefix.size(); ++i) {
        const QChar c = prefix.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(c));
        const int d = c.unicode() - '0';
        out[i] = char(d == 0 ? 10 : d);
    }
    return out;
}

std::unique_ptr<TADOQuery> PexaQuery(const QString &sql)
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    auto q = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    q->FetchBlockSize = 0;
    q->SQL.SetText(sql);
    return q;
}

void ShowTray(const QString &text)
{
    ShowTrayPopup(QStringLiteral("消息窗口提示"), text, 20000);
}

int PollPauseMs(int mode)
{
    const int set = g_pollPauseMs.load();
    if (set >= 0)
        return set;
    return mode == pmMonitor ? 100 : 10 * TJfThread::Tick();
}

// Runs the pair list through the device with one block operation per pair; the pairs written.
template <class Op> int WriteToEveryPair(bool progress, const QString &stepText, Op op)
{
    IBillingBox *device = BillingBox();
    if (!device)
        throw Exception(BillingBoxMissingText());
    const std::vector<TqvJiKaHao> pairs = LoadPexaBoxCards();
    std::unique_ptr<TfrmProgress> window;
    if (progress && DesktopMainThread() && !pairs.empty())
        window = std::make_unique<TfrmProgress>(nullptr, 0, int(pairs.size()), true);
    int written = 0;
    for (const TqvJiKaHao &p : pairs) {
        if (window)
            window->Step(stepText.arg(p.jxhao).arg(p.kahao), 1);
        // One sequence per pair: the box is released and the lock freed after each, so the polling
        // thread can get in between. A pair that answers non-zero is left out of the count and
        // does not end the loop, whereas an exception does.
        TqvBoxSequence sequence(*device);
        int status = sequence.Select(p.jxhao, p.kahao);
        if (status == 0)
            status = op(*device);
        if (status == 0)
            ++written;
        else if (status == -1)
            Beep();
    }
    return written;
}

} // namespace

// --- settings and device -----------------------------------------------------------------------------------

TBillingBoxOpt::TBillingBoxOpt() : TqvCaptureOptBase(QStringLiteral("BillingBoxOpt"))
{
    Load();
}

void TBillingBoxOpt::Load()
{
    DriverLibrary.clear();
    SimulationFolder.clear();
    const TKeyScope key(*this);
    if (!key.IsOpen())
        return;
    DriverLibrary = StringOr("DriverLibrary", QString());
    SimulationFolder = StringOr("SimulationFolder", QString());
}

void TBillingBoxOpt::Save()
{
    const TKeyScope key(*this);
    Reg().WriteString(QStringLiteral("DriverLibrary"), DriverLibrary);
    Reg().WriteString(QStringLiteral("SimulationFolder"), SimulationFolder);
}

IBillingBox *BillingBox()
{
    QMutexLocker lock(&g_boxDeviceLock);
    // The opening is tried once, and a failure is remembered too: later calls return null without
    // another try until SetBillingBox resets the flag. Changed settings need that reset to take
    // effect.
    if (!g_boxOpened) {
        g_boxOpened = true;
        g_boxMissing.clear();
        const TBillingBoxOpt opt;
        g_boxDevice = OpenBillingBox(opt.DriverLibrary, opt.SimulationFolder, &g_boxMissing);
    }
    return g_boxDevice.get();
}

QString BillingBoxMissingText()
{
    // Makes sure the opening has been tried, so the reason is filled in. It must come before the
    // lock, because BillingBox takes the same non-recursive mutex.
    BillingBox();
    QMutexLocker lock(&g_boxDeviceLock);
    return QStringLiteral("没有计费箱设备：") + g_boxMissing;
}

void SetBillingBox(std::unique_ptr<IBillingBox> device)
{
    QMutexLocker lock(&g_boxDeviceLock);
    // A null device clears the flag, so the next BillingBox call opens from the settings again; a
    // real one counts as already opened.
    g_boxOpened = device != nullptr;
    g_boxMissing.clear();
    g_boxDevice = std::move(device);
}

TqvBoxSequence::TqvBoxSequence(IBillingBox &device) : m_device(device)
{
    // The box thread may hold this lock while it waits in RunOnMainThread for a call to be stored.
    // If the main thread waited here without limit, the two would block each other, so it gives up
    // after 15 seconds. The throw leaves nothing to undo, as the destructor does not run for an
    // unfinished constructor.
    if (OnMainThreadNow()) {
        if (!g_boxSequenceLock.tryLock(15000))
            throw Exception(QStringLiteral("计费箱正忙，请稍后再试。"));
    } else {
        g_boxSequenceLock.lock();
    }
}

TqvBoxSequence::~TqvBoxSequence()
{
    // The device is released before the lock, so this release cannot hit a box that the next
    // sequence has selected. An exception must not leave a destructor, so it becomes a status line
    // and the unlock still follows.
    try {
        m_device.Release();
    } catch (const std::exception &e) {
        PostCommInfo(QStringLiteral("释放计费箱时出错：") + ratingdb::ErrorText(e), kCommColorError);
    }
    g_boxSequenceLock.unlock();
}

int TqvBoxSequence::Select(int box, int card)
{
    // The tables count cards from 1, the device from 0: card 1 is selected as 0. The first
    // non-zero status is returned, and the card is not tried when the box refuses.
    int status = m_device.SelectBox(box);
    if (status == 0)
        status = m_device.SelectCard(card - 1);
    return status;
}

// --- blocks ------------------------------------------------------------------------------------------------

QString PexaDialStateText(int callRight)
{
    // Higher values show fewer ticks: 0 has four, 1 three, 2 one and 3 none.
    switch (callRight) {
    case 0:
        return QStringLiteral("√－－√－－√－－√");
    case 1:
        return QStringLiteral("－－－√－－√－－√");
    case 2:
        return QStringLiteral("－－－－－－－－－√");
    case 3:
        return QStringLiteral("－－－－－－－－－－");
    default:
        return QString();
    }
}

int PexaLineWord(const TPhoneUser &user)
{
    // The fields are added into one word: CallRight 3 with jfStyle 1, LineType 1 and RingDetect 0
    // gives 3 + 32 + 16 = 51. A jfStyle of 2 adds 96 instead, and other styles add 0.
    const int style = user.jfStyle == 1 ? 32 : user.jfStyle == 2 ? 96 : 0;
    const int type = user.LineType == 1 ? 16 : 0;
    return user.CallRight + style + type + user.RingDetect;
}

QByteArray PexaRestrictedPrefixBlock(const QStringList &prefixes)
{
    // Four bytes per prefix, three of digits and a zero, then four closing bytes AA: two prefixes
    // make 12 bytes. Entries after the 32nd are left out.
    QByteArray block;
    for (qsizetype i = 0; i < prefixes.size() && i < 32; ++i)
        block += PrefixBytes(prefixes.at(i), 3) + '\0';
    block += QByteArray(4, char(0xAA));
    return block;
}

QByteArray PexaDialParamBlock(const std::vector<TqvDialParam> &rows)
{
    QByteArray block;
    for (size_t i = 0; i < rows.size() && i < 32; ++i) {
        // Eight bytes per row: four of prefix, two zeros, the delay times ten and the greatest
        // length. A DelayTime of 3 is sent as 30; one byte is kept, so values up to 25 fit.
        block += PrefixBytes(rows[i].strDialPrefix, 4);
        block += QByteArray(2, '\0');
        block += char((rows[i].DelayTime * 10) & 0xFF);
        block += char(rows[i].maxDialLength & 0xFF);
    }
    block += QByteArray::fromHex("aaaaaaaa0000aaaa");
    return block;
}

TBoxClockBlock PexaClockBlock(const QDateTime &time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    // 2024-03-07 14:05:09 becomes 0x24, 0x03, 0x07, 0x14, 0x05, 0x09; the century is not sent.
    return {Bcd(d.year() % 100), Bcd(d.month()), Bcd(d.day()), Bcd(t.hour()), Bcd(t.minute()), Bcd(t.second())};
}

QString PexaDigits(const qint32 *words, int count)
{
    QString number;
    for (int i = 0; i < count; ++i) {
        // 165 is skipped and 10 is the digit 0, as in PrefixBytes, so 1, 10, 165, 3 reads "103".
        if (words[i] == 165)
            continue;
        number += words[i] == 10 ? QStringLiteral("0") : QString::number(words[i]);
    }
    return number;
}

QDateTime PexaBcdDateTime(const qint32 *words, bool onlyBelow99)
{
    bool ok = true;
    int year = BcdValue(words[0], ok);
    // With onlyBelow99 a year of 99 is kept as it is; otherwise 2000 is added, so 24 becomes 2024.
    if (!onlyBelow99 || year < 99)
        year += 2000;
    const QDate date(year, BcdValue(words[1], ok), BcdValue(words[2], ok));
    const QTime time(BcdValue(words[3], ok), BcdValue(words[4], ok), BcdValue(words[5], ok));
    // The flag is needed besides the date check, since a bad byte can still yield a plausible
    // number: 0x1A decodes to 20, a possible day.
    if (!ok || !date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

bool DecodePexaRecord(const TBoxRecordBlock &block, int box, int card, TqvFetchedHd &record)
{
    record = TqvFetchedHd();
    const int line = block[0];
    if (line == 32)
        return false;
    record.m_bj = PexaDigits(block.data() + 3, 16);
    if (record.m_bj.isEmpty())
        return false;
    record.m_qssj = PexaBcdDateTime(block.data() + 19);
    if (!record.m_qssj.isValid())
        return false;
    // Three bytes, lowest first: 44, 1, 0 is 44 + 256 = 300 seconds.
    const qint64 seconds = (block[25] & 0xFF) + 256 * (block[26] & 0xFF) + 65536 * qint64(block[27] & 0xFF);
    record.SetDuration(seconds);
    record.m_zzsj = record.m_qssj.addSecs(seconds);
    record.m_jxhao = box;
    record.m_kahao = card;
    record.m_lnum = line + 1;
    record.m_callType.callType = 0;
    record.m_callType.BCount = true;
    record.m_callType.strMemo = QStringLiteral("默认计费");
    return true;
}

// --- tables ------------------------------------------------------------------------------------------------

std::vector<TqvJiKaHao> LoadPexaBoxCards()
{
    // The table is addressed by line elsewhere, so distinct reduces the lines of a card to one
    // pair. The card must be above 0 because Select subtracts 1.
    auto q = PexaQuery(QStringLiteral(" select distinct jxhao,kahao from JiXiangPeiZhi ") +
                       QStringLiteral(" where jxhao >0 and kahao >0 order by jxhao,kahao asc "));
    q->Open();
    std::vector<TqvJiKaHao> pairs;
    for (q->First(); !q->Eof(); q->Next())
        pairs.push_back({int(q->FieldByName(QStringLiteral("jxhao"))->AsInteger()),
                         int(q->FieldByName(QStringLiteral("kahao"))->AsInteger())});
    return pairs;
}

// Line numbers start at 1 because MonitorLoop indexes the device blocks with lnum - 1; the upper
// end is checked there.
std::vector<TPhoneUser> LoadPexaYytPhones()
{
    // In one fixed order: the monitor window's rows and the thread's phone indexes are the same list.
    auto q = PexaQuery(QStringLiteral(" select * from jixiangpeizhi   where bYingYeTing = :byyt     and   jxhao > 0 "
                                      " and   kahao > 0  and   lnum  > 0 order by jxhao, kahao, lnum, PhoneNum "));
    q->Parameters.ParamByName(QStringLiteral("byyt"))->Value = true;
    q->Open();
    std::vector<TPhoneUser> phones;
    for (q->First(); !q->Eof(); q->Next()) {
        TPhoneUser u;
        u.LoadFromDataSet(q.get());
        phones.push_back(std::move(u));
    }
    return phones;
}

QStringList LoadPexaRestrictedPrefixes()
{
    QStringList prefixes;
    // The order matters: only the first 32 prefixes, by id, fit into the block.
    g_SqlFunc->QueryStrings(
        QStringLiteral(" select SpecialJuHao from TeShuHaoMa where SpecialJuHao is not null order by id "),
        QStringLiteral("SpecialJuHao"), prefixes);
    return prefixes;
}

std::vector<TqvDialParam> LoadPexaDialParams()
{
    auto q =
        PexaQuery(QStringLiteral(" select strDialPrefix, maxDialLength, DelayTime from bohaocanshu "
                                 " where strDialPrefix is not null and maxDialLength > 0 order by strDialPrefix "));
    q->Open();
    std::vector<TqvDialParam> rows;
    for (q->First(); !q->Eof(); q->Next())
        rows.push_back({q->FieldByName(QStringLiteral("strDialPrefix"))->AsString().trimmed(),
                        int(q->FieldByName(QStringLiteral("maxDialLength"))->AsInteger()),
                        int(q->FieldByName(QStringLiteral("DelayTime"))->AsInteger())});
    return rows;
}

// --- settings written to the boxes ---------------------------------------------------------------------------

namespace {

// Called once the device has taken the settings, so the tables follow the box. The line is found
// by box, card and line number; UserName serves as the room number in the second table.
void StorePhoneDialRight(const TPhoneUser &user)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("strKTState"), user.strKTState, ftString)
        .Add(QStringLiteral("CallRight"), user.CallRight, ftInteger)
        .Add(QStringLiteral("jfStyle"), user.jfStyle, ftInteger)
        .Add(QStringLiteral("LineType"), user.LineType, ftInteger)
        .Add(QStringLiteral("PickPhoneDelay"), user.PickPhoneDelay, ftInteger)
        .Add(QStringLiteral("RingDetect"), user.RingDetect, ftInteger)
        .Add(QStringLiteral("yytPrintStyle"), user.yytPrintStyle, ftInteger)
        .Add(QStringLiteral("bContinueDial"), user.bContinueDial, ftBoolean)
        .Add(QStringLiteral("jxhao"), user.jxhao, ftInteger)
        .Add(QStringLiteral("kahao"), user.kahao, ftInteger)
        .Add(QStringLiteral("lnum"), user.lnum, ftInteger);
    g_SqlFunc->ExecSql(QStringLiteral(" update JiXiangPeiZhi set strKTState = :strKTState , CallRight = :CallRight , "
                                      "jfStyle = :jfStyle , LineType = :LineType , PickPhoneDelay = :PickPhoneDelay , "
                                      "RingDetect = :RingDetect , yytPrintStyle = :yytPrintStyle , "
                                      "bContinueDial = :bContinueDial "
                                      " where jxhao = :jxhao and kahao = :kahao and lnum = :lnum "),
                       p);
    TqvSqlParams s;
    s.Add(QStringLiteral("DialRight"), user.CallRight, ftInteger)
        .Add(QStringLiteral("RoomNum"), user.UserName, ftString);
    g_SqlFunc->ExecSql(QStringLiteral(" update RuZhuDengJi set DialRight = :DialRight where RoomNum = :RoomNum "), s);
}

void SetLineEntry(TBoxLineWordBlock &words, int lnum, int lineWord)
{
    if (lnum < 1 || lnum > kBoxCardLines)
        throw Exception(QStringLiteral("线号 %1 不在 1 到 %2 之间。").arg(lnum).arg(kBoxCardLines));
    words[size_t(2 * (lnum - 1))] = lineWord;
    words[size_t(2 * (lnum - 1) + 1)] = 31;
}

} // namespace

// Works on `user` in place: the caller sets CallRight first, and after a success strKTState holds
// the matching text. A missing device or a non-zero answer gives a tray message and false, with
// the tables untouched; a line number outside the card's range throws.
bool WritePexaDialRight(TPhoneUser &user)
{
    IBillingBox *device = BillingBox();
    if (!device) {
        ShowTray(QStringLiteral("设置电话: ") + user.PhoneNum + QStringLiteral(" 的拨号权限时出错，\n") +
                 BillingBoxMissingText());
        return false;
    }
    user.RingDetect = 0;
    const TBoxPickupDelayBlock delays{200, 50, user.PickPhoneDelay};
    int status = 0;
    {
        // The enclosing block ends the sequence early, so the device is free before the tray
        // message or the database work.
        TqvBoxSequence sequence(*device);
        status = sequence.Select(user.jxhao, user.kahao);
        // The device takes the line words of a whole card at once. They are read first and one
        // entry is changed, so the other lines keep theirs; after a failed read nothing is
        // written.
        TBoxLineWordBlock words{};
        if (status == 0)
            status = device->ReadLineWords(words);
        if (status == 0) {
            SetLineEntry(words, user.lnum, PexaLineWord(user));
            status = device->WriteLineWords(words);
        }
        if (status == 0)
            status = device->WritePickupDelays(delays);
    }
    // Only the device's 0 counts: any other answer leaves the line as it was, and so the database.
    if (status != 0) {
        ShowTray(QStringLiteral("设置电话: ") + user.PhoneNum +
                 QStringLiteral(" 的拨号权限时出错，\n请检查计费箱电源是否已打开；串口线是否已联接；\n"
                                "机箱号、卡号、线号设置是否正确。"));
        return false;
    }
    user.strKTState = PexaDialStateText(user.CallRight);
    StorePhoneDialRight(user);
    return true;
}

bool SetPexaRoomDialRight(int dialRight, const QString &room)
{
    auto q = PexaQuery(QStringLiteral(" select * from JiXiangPeiZhi where UserName = :UserName order by PhoneNum "));
    q->Parameters.ParamByName(QStringLiteral("UserName"))->Value = room.trimmed();
    q->Open();
    std::vector<TPhoneUser> phones;
    for (q->First(); !q->Eof(); q->Next()) {
        TPhoneUser u;
        u.LoadFromDataSet(q.get());
        phones.push_back(std::move(u));
    }
    // The rows are copied and the query closed before the first write, because WritePexaDialRight
    // updates the same table.
    q->Close();
    if (phones.empty()) {
        ShowTray(room + QStringLiteral("房间没有设置电话."));
        return false;
    }
    bool result = false;
    for (TPhoneUser &u : phones) {
        u.CallRight = dialRight;
        result = WritePexaDialRight(u);
    }
    return result;
}

bool LockPexaLineAfterCall(IBillingBox &device, TPhoneUser &user)
{
    // The caller must already hold a sequence with this user's card selected; opening another one
    // here would release the box in the middle of the caller's work. `user` is changed even when
    // false is returned, so callers pass their own copy.
    user.CallRight = 3;
    TBoxLineWordBlock words{};
    if (device.ReadLineWords(words) != 0)
        return false;
    SetLineEntry(words, user.lnum, PexaLineWord(user));
    if (device.WriteLineWords(words) != 0)
        return false;
    device.WritePickupDelays({200, 50, user.PickPhoneDelay});
    // The line is barred: the row says so (only now, after the device took the line word).
    TqvSqlParams p;
    p.Add(QStringLiteral("CallRight"), 3, ftInteger)
        .Add(QStringLiteral("strKTState"), PexaDialStateText(3), ftString)
        .Add(QStringLiteral("jxhao"), user.jxhao, ftInteger)
        .Add(QStringLiteral("kahao"), user.kahao, ftInteger)
        .Add(QStringLiteral("lnum"), user.lnum, ftInteger);
    g_SqlFunc->ExecSql(QStringLiteral(" update JiXiangPeiZhi set CallRight = :CallRight , strKTState = :strKTState "
                                      " where jxhao = :jxhao and kahao = :kahao and lnum = :lnum "),
                       p);
    return true;
}

int SetPexaRestrictedPrefixes(bool progress)
{
    // Built before the loop, so a prefix with a non-digit throws before a box is touched.
    const QByteArray block = PexaRestrictedPrefixBlock(LoadPexaRestrictedPrefixes());
    return WriteToEveryPair(progress, QStringLiteral("正在设置机箱号:%1,卡号:%2 的本地网限拨局向，请稍后..."),
                            [&](IBillingBox &d) { return d.WriteRestrictedPrefixes(block); });
}

int SetPexaDialParams(bool progress)
{
    const QByteArray block = PexaDialParamBlock(LoadPexaDialParams());
    return WriteToEveryPair(progress, QStringLiteral("正在设置机箱号:%1,卡号:%2 的拨号参数，请稍后..."),
                            [&](IBillingBox &d) { return d.WriteDialParams(block); });
}

int CalibratePexaClock(bool progress)
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    // The server's time is read once, so each card is given the same clock block.
    const TBoxClockBlock clock = PexaClockBlock(dmConnect->GetServerTime());
    return WriteToEveryPair(progress, QStringLiteral("正在校准机箱号:%1,卡号:%2 的时间，请稍后..."),
                            [&](IBillingBox &d) { return d.WriteClock(clock); });
}

// --- the thread ----------------------------------------------------------------------------------------------

void SetPexaMonitorSink(TPexaMonitorSink sink)
{
    // A call already under way uses its own copy, so the former sink may still run once after this
    // returns.
    QMutexLocker lock(&g_pexaSinkLock);
    g_monitorSink = std::move(sink);
}

void SetPexaBoxStatusSink(TPexaBoxStatusSink sink)
{
    QMutexLocker lock(&g_pexaSinkLock);
    g_boxStatusSink = std::move(sink);
}

void SetPexaStayBalanceCheck(TPexaStayBalanceCheck check)
{
    QMutexLocker lock(&g_pexaSinkLock);
    g_stayCheck = std::move(check);
}

void TPEXAThread::SetPollPauseMs(int ms)
{
    g_pollPauseMs = ms;
}

TPEXAThread::TPEXAThread(int mode) : TJfThread("TPEXAThread"), m_mode(mode)
{
    // Both lists are read in the creating thread, before the start. A failed read leaves its list
    // empty, and the loop that uses it then idles.
    try {
        m_pairs = LoadPexaBoxCards();
        m_yytPhones = LoadPexaYytPhones();
    } catch (const std::exception &e) {
        PostCommInfo(QStringLiteral("读取计费箱配置时出错：") + ratingdb::ErrorText(e), kCommColorError);
    }
}

TPEXAThread::~TPEXAThread()
{
    if (isRunning()) {
        Stop();
        wait();
    }
    TPEXAThread *self = this;
    PEXAThread.compare_exchange_strong(self, nullptr);
}

void TPEXAThread::Execute()
{
    SendCaptureStatusText(QString()); // clears the capture status panel
    try {
        // Without its tables the thread runs on: m_rater stays null and ReadRecords puts each
        // decoded record among the rejects.
        m_rater = std::make_unique<TPEXAHuaDan>(LoadRatingTables());
    } catch (const std::exception &e) {
        PostCommInfo(QStringLiteral("读取计费数据时出错：\r\n") + ratingdb::ErrorText(e), kCommColorError);
    }
    if (m_mode == pmMonitor)
        MonitorLoop();
    else
        PollLoop();
}

void TPEXAThread::ShowBoxStatus(IBillingBox &device, int status)
{
    QString clock;
    if (status != -1) {
        TBoxClockBlock block{};
        if (device.ReadClock(block) == 0) {
            bool ok = true;
            int year = BcdValue(block[0], ok);
            // The byte holds two digits: 24 is shown as 2024, while 80 to 99 stay as they are.
            year = year < 80 ? 2000 + year : year;
            clock = QStringLiteral("%1-%2-%3 %4:%5")
                        .arg(year)
                        .arg(BcdValue(block[1], ok), 2, 10, QLatin1Char('0'))
                        .arg(BcdValue(block[2], ok), 2, 10, QLatin1Char('0'))
                        .arg(BcdValue(block[3], ok), 2, 10, QLatin1Char('0'))
                        .arg(BcdValue(block[4], ok), 2, 10, QLatin1Char('0'));
        }
    }
    TPexaBoxStatusSink sink;
    {
        QMutexLocker lock(&g_pexaSinkLock);
        sink = g_boxStatusSink;
    }
    if (sink)
        RunOnMainThread([&] { sink(clock, status); });
}

int TPEXAThread::ReadRecords(IBillingBox &device, int box, int card)
{
    // Needs the caller's sequence with this card selected. Each record is decoded, matched to its
    // phone and rated, then stored and shown on the main thread; one that fails on the way is
    // passed over and the reading goes on.
    ShowBoxStatus(device, 0);
    TBoxRecordBlock block{};
    int status = 0;
    // The stop is tested before the read, so a record once read is still worked through.
    while (!Terminated() && (status = device.ReadRecord(block)) == 0) {
        TqvFetchedHd record;
        if (!DecodePexaRecord(block, box, card, record))
            continue;
        if (!m_rater) {
            RejectHd(record, TRaterKind::Pexa, QStringLiteral("rate"), QStringLiteral("计费数据未能读取"));
            continue;
        }
        // The line's phone number is the call's caller.
        m_rater->FindPhoneUserByLine(box, card, record.m_lnum);
        record.m_zj = m_rater->m_pUser->PhoneNum;
        if (!RateOrReject(*m_rater, record))
            continue;
        const TRatedHd call = m_rater->RatedCall();
        QString error;
        bool balanceUsedUp = false;
        TPexaStayBalanceCheck check;
        {
            QMutexLocker lock(&g_pexaSinkLock);
            check = g_stayCheck;
        }
        // The box stays selected while the main thread stores and shows the call. Exceptions are
        // caught inside and come back as text in `error`; the room's balance is checked only after
        // storing and showing went through.
        const bool called = RunOnMainThread([&] {
            try {
                TqvHuaDanStore().StoreOne(call);
                THdProcessThread::ShowLiveCall(call);
                // The rated call's own phone user says which room to check.
                if (check && !call.User.UserName.trimmed().isEmpty())
                    balanceUsedUp = check(call.User.UserName.trimmed());
            } catch (const std::exception &e) {
                error = ratingdb::ErrorText(e);
            }
        });
        if (!called || !error.isEmpty()) {
            PostCommInfo(QStringLiteral("后台处理数据时出错: \r\n") +
                             (called ? error : QStringLiteral("main thread unavailable")),
                         kCommColorError);
            if (!called)
                RejectHd(record, TRaterKind::Pexa, QStringLiteral("store"), QStringLiteral("main thread unavailable"));
            continue;
        }
        // A pay phone that may not dial on is barred while its box is selected.
        TPhoneUser user = call.User;
        if (user.bYingYeTing && !user.bContinueDial && user.lnum > 0)
            LockPexaLineAfterCall(device, user);
        // The room is only noted: barring it opens sequences for its own phones, which would
        // select other cards and release the box while this one is still being read. A room with
        // several calls is noted once.
        if (balanceUsedUp && !m_roomsToBar.contains(call.User.UserName.trimmed()))
            m_roomsToBar << call.User.UserName.trimmed();
    }
    // No more records is the device's non-zero answer: the reading ended normally.
    return status == -1 ? -1 : 0;
}

void TPEXAThread::BarRoomsWithoutDeposit()
{
    // Must be called with no sequence open. The list is cleared first, so a room that fails is
    // reported and not tried again until a later call notes it anew.
    const QStringList rooms = m_roomsToBar;
    m_roomsToBar.clear();
    for (const QString &room : rooms) {
        try {
            SetPexaRoomDialRight(3, room);
        } catch (const std::exception &e) {
            PostCommInfo(QStringLiteral("设置 %1 房间电话的拨号权限时出错：").arg(room) + ratingdb::ErrorText(e),
                         kCommColorError);
        }
    }
}

IBillingBox *TPEXAThread::DeviceOrSayNone()
{
    IBillingBox *device = BillingBox();
    if (!device && !m_noDeviceShown) {
        m_noDeviceShown = true; // said once: the thread then only sleeps
        PostCommInfo(BillingBoxMissingText());
    }
    return device;
}

void TPEXAThread::PollLoop()
{
    while (!Terminated()) {
        // A stop cuts the wait short, hence the second test before the device is touched.
        WaitPeriod(PollPauseMs(m_mode));
        if (Terminated())
            break;
        IBillingBox *device = DeviceOrSayNone();
        if (!device) {
            WaitPeriod(kIdleWaitMs);
            continue;
        }
        if (m_pairs.empty()) {
            WaitPeriod(kIdleWaitMs);
            continue;
        }
        // One pair per pass, in turn: with three pairs, position 2 is followed by (2 + 1) % 3 = 0.
        // The position moves on after a failure too, so one silent box does not hold up the
        // others.
        const TqvJiKaHao pair = m_pairs[m_pollPos % m_pairs.size()];
        int status = 0;
        try {
            // The sequence ends with the try block, also on an exception, so the barring below
            // starts after the release.
            TqvBoxSequence sequence(*device);
            status = sequence.Select(pair.jxhao, pair.kahao);
            if (status == 0)
                status = ReadRecords(*device, pair.jxhao, pair.kahao);
        } catch (const std::exception &e) {
            // Reported; the box was released and the next pair is polled as usual.
            status = -1;
            PostCommInfo(QStringLiteral("读取机箱号:%1,卡号:%2 的话单时出错：").arg(pair.jxhao).arg(pair.kahao) +
                             ratingdb::ErrorText(e),
                         kCommColorError);
        }
        if (status != 0) {
            try {
                ShowBoxStatus(*device, status);
            } catch (const std::exception &) {
            }
        }
        BarRoomsWithoutDeposit();
        m_pollPos = (m_pollPos + 1) % m_pairs.size();
        ++m_polls;
    }
}

void TPEXAThread::MonitorLoop()
{
    // One flag per phone, kept between rounds: when a state read fails, the last known state goes
    // to the sink.
    std::vector<bool> busy(m_yytPhones.size(), false);
    while (!Terminated()) {
        if (m_yytPhones.empty()) {
            WaitPeriod(kIdleWaitMs);
            continue;
        }
        for (size_t index = 0; index < m_yytPhones.size() && !Terminated(); ++index) {
            WaitPeriod(PollPauseMs(m_mode));
            if (Terminated())
                break;
            IBillingBox *device = DeviceOrSayNone();
            if (!device)
                break;
            // A copy, so the CallRight 3 set by LockPexaLineAfterCall does not reach the list, and
            // a call that goes on is barred again at the next visit.
            TPhoneUser phone = m_yytPhones[index];
            const int line = phone.lnum - 1;
            QString number;
            QDateTime start;
            qint64 elapsed = 0;
            try {
                TqvBoxSequence sequence(*device);
                TBoxLineStateBlock states{};
                int status = sequence.Select(phone.jxhao, phone.kahao);
                // The index is checked before the blocks are used; a line outside the card counts
                // as -1.
                if (status == 0 && line >= 0 && line < kBoxCardLines)
                    status = device->ReadLineStates(states);
                else if (status == 0)
                    status = -1;
                if (status == 0) {
                    busy[index] = (states[size_t(line)] & 1) != 0;
                    // An idle line may have finished a call, so the whole card's records are read
                    // in the same sequence.
                    if (!busy[index]) {
                        ReadRecords(*device, phone.jxhao, phone.kahao);
                    } else {
                        TBoxDigitBlock digits{};
                        if (device->ReadDialledDigits(digits) == 0 && (digits[size_t(32 * line)] & 0xF0) != 0xA0) {
                            const qint32 *words = digits.data() + 32 * line;
                            // Each line has 32 words. With LineType 1 the first is not part of the
                            // number, and a first word of 1 to 7 blanks the number altogether.
                            number = phone.LineType == 1 ? PexaDigits(words + 1, 31) : PexaDigits(words, 32);
                            if (phone.LineType == 1 && words[0] >= 1 && words[0] <= 7)
                                number.clear();
                            TBoxMeterBlock meters{};
                            if (device->ReadLineMeters(meters) == 0) {
                                // Eight words per line, with the counter at 1 or 5: line index 2
                                // with jfStyle 0 reads words 17 to 19, lowest byte first.
                                const qint32 *m = meters.data() + 8 * line + (phone.jfStyle == 0 ? 1 : 5);
                                elapsed = (m[0] & 0xFF) + 256 * (m[1] & 0xFF) + 65536 * qint64(m[2] & 0xFF);
                            }
                            if (elapsed > 0) {
                                TBoxCallBlock calls{};
                                if (device->ReadLineCalls(calls) == 0) {
                                    start = PexaBcdDateTime(calls.data() + 32 * line + 19, true);
                                }
                                TBoxLineWordBlock words{};
                                // The words read here only show that the card answers;
                                // LockPexaLineAfterCall reads them again before changing the
                                // entry.
                                if (!phone.bContinueDial && device->ReadLineWords(words) == 0)
                                    LockPexaLineAfterCall(*device, phone);
                            }
                        }
                    }
                }
            } catch (const std::exception &e) {
                PostCommInfo(QStringLiteral("监视电话 %1 时出错：").arg(phone.PhoneNum) + ratingdb::ErrorText(e),
                             kCommColorError);
            }
            // The sequence is over here, so barring a room can select other cards.
            BarRoomsWithoutDeposit();
            TPexaMonitorSink sink;
            {
                QMutexLocker lock(&g_pexaSinkLock);
                sink = g_monitorSink;
            }
            if (sink) {
                TqvBoxLineState state;
                state.Box = phone.jxhao, state.Card = phone.kahao, state.Line = phone.lnum;
                state.PhoneNum = phone.PhoneNum;
                state.Busy = busy[index];
                if (state.Busy)
                    state.Number = number, state.Start = start, state.ElapsedSeconds = elapsed;
                // Runs without the sequence lock, so the sink may use the boxes itself on the main
                // thread.
                RunOnMainThread([&] { sink(state); });
            }
            ++m_polls;
        }
    }
}

void StartPexaThreads()
{
    StartYueTongJiThread();
    // Both modes share one class name, so a running monitor thread also keeps the polling thread
    // from starting.
    if (JfThreadExists(QStringLiteral("TPEXAThread")))
        return;
    auto *t = new TPEXAThread(pmPolling);
    PEXAThread = t;
    t->start();
}

void StopPexaThreads()
{
    StopJfThreadsOfClass(QStringLiteral("TPEXAThread"));
    PEXAThread = nullptr;
    StopYueTongJiThread();
}

QStringList PexaMonitorTexts(const TqvBoxLineState &state)
{
    if (!state.Busy)
        return {QString(), QString(), QString()};
    QString start;
    // A start of exactly midnight is shown as the date alone, and an invalid start stays blank.
    if (state.Start.isValid())
        start = state.Start.time() == QTime(0, 0) ? state.Start.toString(QStringLiteral("yyyy-MM-dd"))
                                                  : state.Start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return {state.Number, start, SecondsToText(quint64(state.ElapsedSeconds))};
}

namespace {
bool g_lineMonitorOn = false; // main thread
}

void StartPexaLineMonitor(TPexaMonitorSink update)
{
    // Replaced before the flag is tested, so a second call just redirects the updates of the
    // running monitor.
    SetPexaMonitorSink(std::move(update));
    if (g_lineMonitorOn)
        return;
    g_lineMonitorOn = true;
    // A box thread still running would make StartPexaMonitorThread return without starting one, so
    // the stops come first.
    StopJfThreads();
    StopPexaThreads(); // the polling box thread, whichever capture control is installed
    StartPexaMonitorThread();
}

void StopPexaLineMonitor()
{
    if (!g_lineMonitorOn)
        return;
    g_lineMonitorOn = false;
    // The sink goes first, so later passes of the ending thread find nothing to call; polling then
    // takes over again.
    SetPexaMonitorSink(nullptr);
    StopPexaThreads();
    StartPexaThreads();
}

void StartPexaMonitorThread()
{
    if (JfThreadExists(QStringLiteral("TPEXAThread")))
        return;
    auto *t = new TPEXAThread(pmMonitor);
    PEXAThread = t;
    t->start();
}
