/*
 * Offers one billing-box interface with two back ends: entry points resolved from a shared
 * library, or JSON and text files in a folder. OpenBillingBox picks one by the settings. The
 * driver class passes blocks through as pointer and length; the simulated class runs its block
 * operations through OnCard, which loads the card's JSON, applies forced errors and statuses, runs
 * the operation and saves changes. The simulated device remembers its selection, so SelectBox must
 * precede SelectCard, and both must precede block operations.
 */
#include "platform/UqvBillingBox.h"

#include "platform/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

// --- the driver library ------------------------------------------------------------------------------------

TqvBillingBoxLibrary::TqvBillingBoxLibrary(const QString &libraryPath)
{
    // A relative path is refused here, because QLibrary would look a bare name up in the system's
    // search path and could load another file.
    if (libraryPath.isEmpty() || !QFileInfo(libraryPath).isAbsolute()) {
        m_error = QStringLiteral("计费箱驱动程序库的路径必须是完整路径：%1").arg(libraryPath);
        return;
    }
    m_lib.setFileName(libraryPath);
    if (!m_lib.load()) {
        m_error = QStringLiteral("无法载入计费箱驱动程序库 %1：%2").arg(libraryPath, m_lib.errorString());
        return;
    }
    QStringList missing;
    // Casts the symbol to the type of the pointer it fills, so the member's declaration must match
    // the library's C signature; resolving by name cannot verify that.
    const auto resolve = [&](auto &fn, const char *name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(m_lib.resolve(name));
        if (!fn)
            missing << QLatin1String(name);
    };
    resolve(m_selectBox, "BillingBox_SelectBox");
    resolve(m_release, "BillingBox_Release");
    resolve(m_writePrefixes, "BillingBox_WriteRestrictedPrefixes");
    resolve(m_writeDialParams, "BillingBox_WriteDialParams");
    resolve(m_readLineWords, "BillingBox_ReadLineWords");
    resolve(m_writeLineWords, "BillingBox_WriteLineWords");
    resolve(m_writePickupDelays, "BillingBox_WritePickupDelays");
    resolve(m_readClock, "BillingBox_ReadClock");
    resolve(m_writeClock, "BillingBox_WriteClock");
    resolve(m_selectCard, "BillingBox_SelectCard");
    resolve(m_readRecord, "BillingBox_ReadRecord");
    resolve(m_readLineStates, "BillingBox_ReadLineStates");
    resolve(m_readDigits, "BillingBox_ReadDialledDigits");
    resolve(m_readMeters, "BillingBox_ReadLineMeters");
    resolve(m_readCalls, "BillingBox_ReadLineCalls");
    if (!missing.isEmpty()) {
        m_error =
            QStringLiteral("计费箱驱动程序库 %1 中没有 %2。").arg(libraryPath, missing.join(QStringLiteral("、")));
        return;
    }
    // Set last, so it is true only when every pointer above is filled; the operations test this
    // flag alone.
    m_loaded = true;
}

// The driver stays loaded until the program ends: a thread may still be inside one of its calls when the
// device object goes.
TqvBillingBoxLibrary::~TqvBillingBoxLibrary() = default;

int TqvBillingBoxLibrary::SelectBox(int box)
{
    return m_loaded ? m_selectBox(box) : -1;
}
int TqvBillingBoxLibrary::Release()
{
    return m_loaded ? m_release() : -1;
}
// The length here is in bytes. The integer blocks below pass their element count instead: 16 for
// the line words, not 64.
int TqvBillingBoxLibrary::WriteRestrictedPrefixes(const QByteArray &block)
{
    return m_loaded ? m_writePrefixes(reinterpret_cast<const unsigned char *>(block.constData()), int(block.size()))
                    : -1;
}
int TqvBillingBoxLibrary::WriteDialParams(const QByteArray &block)
{
    return m_loaded ? m_writeDialParams(reinterpret_cast<const unsigned char *>(block.constData()), int(block.size()))
                    : -1;
}
int TqvBillingBoxLibrary::ReadLineWords(TBoxLineWordBlock &block)
{
    return m_loaded ? m_readLineWords(block.data(), int(block.size())) : -1;
}
int TqvBillingBoxLibrary::WriteLineWords(const TBoxLineWordBlock &block)
{
    return m_loaded ? m_writeLineWords(block.data(), int(block.size())) : -1;
}
int TqvBillingBoxLibrary::WritePickupDelays(const TBoxPickupDelayBlock &block)
{
    return m_loaded ? m_writePickupDelays(block.data(), int(block.size())) : -1;
}
int TqvBillingBoxLibrary::ReadClock(TBoxClockBlock &block)
{
    return m_loaded ? m_readClock(block.data(), int(block.size())) : -1;
}
int TqvBillingBoxLibrary::WriteClock(const TBoxClockBlock &block)
{
    return m_loaded ? m_writeClock(block.data(), int(block.size())) : -1;
}
int TqvBillingBoxLibrary::SelectCard(int cardIndex)
{
    return m_loaded ? m_selectCard(cardIndex) : -1;
}
int TqvBillingBoxLibrary::ReadRecord(TBoxRecordBlock &block)
{
    return m_loaded ? m_readRecord(block.data(), int(block.size())) : -1;
}
int TqvBillingBoxLibrary::ReadLineStates(TBoxLineStateBlock &block)
{
    return m_loaded ? m_readLineStates(block.data(), int(block.size())) : -1;
}
int TqvBillingBoxLibrary::ReadDialledDigits(TBoxDigitBlock &block)
{
    return m_loaded ? m_readDigits(block.data(), int(block.size())) : -1;
}
int TqvBillingBoxLibrary::ReadLineMeters(TBoxMeterBlock &block)
{
    return m_loaded ? m_readMeters(block.data(), int(block.size())) : -1;
}
int TqvBillingBoxLibrary::ReadLineCalls(TBoxCallBlock &block)
{
    return m_loaded ? m_readCalls(block.data(), int(block.size())) : -1;
}
QString TqvBillingBoxLibrary::Describe() const
{
    return QStringLiteral("计费箱驱动 %1").arg(m_lib.fileName());
}

// --- the simulated device ----------------------------------------------------------------------------------

// The state of one card while an operation runs.
class TqvSimulatedBillingBox::TCard {
public:
    QJsonObject json;

    // Zeroing first means a missing key or short array leaves zeros, and surplus elements are
    // ignored: [5, 7] read into the six-element clock block gives 5, 7, 0, 0, 0, 0.
    template <size_t N> void Get(const char *key, std::array<qint32, N> &block) const
    {
        block.fill(0);
        const QJsonArray a = json.value(QLatin1String(key)).toArray();
        for (qsizetype i = 0; i < a.size() && size_t(i) < N; ++i)
            block[size_t(i)] = qint32(a.at(i).toInteger());
    }
    template <size_t N> void Set(const char *key, const std::array<qint32, N> &block)
    {
        QJsonArray a;
        for (qint32 v : block)
            a.append(v);
        json.insert(QLatin1String(key), a);
    }
};

TqvSimulatedBillingBox::TqvSimulatedBillingBox(QString folder) : m_folder(std::move(folder)) {}

TqvSimulatedBillingBox::~TqvSimulatedBillingBox() = default;

QString TqvSimulatedBillingBox::CardFile(int box, int card) const
{
    return QDir(m_folder).filePath(QStringLiteral("box%1/card%2.json").arg(box).arg(card));
}

QString TqvSimulatedBillingBox::RecordsFile(int box, int card) const
{
    return QDir(m_folder).filePath(QStringLiteral("box%1/card%2.records").arg(box).arg(card));
}

QString TqvSimulatedBillingBox::Describe() const
{
    return QStringLiteral("模拟计费箱 %1").arg(m_folder);
}

// Hands the status back so that callers can log and return in one expression. A negative argument
// is left out: SelectCard(2) that succeeds logs "SelectCard 2 0", a read of the clock "ReadClock
// 0".
int TqvSimulatedBillingBox::Log(const char *operation, int status, int argument)
{
    QFile f(QDir(m_folder).filePath(QStringLiteral("calls.log")));
    QByteArray line(operation);
    if (argument >= 0)
        line += ' ' + QByteArray::number(argument);
    if (f.open(QIODevice::Append))
        f.write(line + ' ' + QByteArray::number(status) + '\n');
    return status;
}

// The card file is read afresh on each call, so edits made between calls take effect. Order
// matters: no selection or no readable file answers -1, then comes a "raise" text, then a fixed
// status, and only after these does body run.
template <class F> int TqvSimulatedBillingBox::OnCard(const char *operation, F body)
{
    if (m_box <= 0 || m_card <= 0)
        return Log(operation, -1);
    const QString path = CardFile(m_box, m_card);
    TCard card;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return Log(operation, -1);
        const QByteArray text = f.readAll();
        if (!text.trimmed().isEmpty()) { // an empty file: a card with nothing set
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
            // Malformed JSON throws rather than answering -1, which keeps a broken state file
            // distinct from a simulated device failure.
            if (error.error != QJsonParseError::NoError)
                throw Exception(QStringLiteral("模拟计费箱的状态文件 %1 无法读取：%2").arg(path, error.errorString()));
            card.json = doc.object();
        }
    }
    const QString op = QLatin1String(operation);
    const QJsonValue raise = card.json.value(QStringLiteral("raise")).toObject().value(op);
    if (raise.isString()) {
        Log(operation, -99);
        throw Exception(raise.toString());
    }
    const QJsonValue status = card.json.value(QStringLiteral("status")).toObject().value(op);
    // Tests for presence, not for a nonzero value: a configured 0 also skips body and leaves the
    // caller's block as it was.
    if (!status.isUndefined())
        return Log(operation, status.toInt());
    if (body(card)) {
        // QSaveFile writes a temporary file and renames it on commit, so a failed save leaves the
        // previous state whole. Success is logged only afterwards.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(card.json).toJson()) < 0 || !out.commit())
            throw Exception(QStringLiteral("模拟计费箱的状态文件 %1 无法写入：%2").arg(path, out.errorString()));
    }
    return Log(operation, 0);
}

// A box exists when its folder does. The old card selection is dropped first, and an unknown
// number clears the box too, so later block operations answer -1 until a new selection succeeds.
int TqvSimulatedBillingBox::SelectBox(int box)
{
    m_card = 0;
    m_box = QFileInfo(QDir(m_folder).filePath(QStringLiteral("box%1").arg(box))).isDir() ? box : 0;
    return Log("SelectBox", m_box > 0 ? 0 : -1, box);
}

int TqvSimulatedBillingBox::Release()
{
    m_box = 0;
    m_card = 0;
    return Log("Release", 0);
}

// Turns the 0-based index into the 1-based card number: index 0 selects card1.json. A failed
// selection leaves no card selected, so the next block operation cannot reach the earlier one.
int TqvSimulatedBillingBox::SelectCard(int cardIndex)
{
    m_card = 0;
    if (m_box > 0 && QFileInfo::exists(CardFile(m_box, cardIndex + 1)))
        m_card = cardIndex + 1;
    return Log("SelectCard", m_card > 0 ? 0 : -1, cardIndex);
}

int TqvSimulatedBillingBox::WriteRestrictedPrefixes(const QByteArray &block)
{
    return OnCard("WriteRestrictedPrefixes", [&](TCard &c) {
        c.json.insert(QStringLiteral("restrictedPrefixes"), QString::fromLatin1(block.toHex()));
        return true;
    });
}

int TqvSimulatedBillingBox::WriteDialParams(const QByteArray &block)
{
    return OnCard("WriteDialParams", [&](TCard &c) {
        c.json.insert(QStringLiteral("dialParams"), QString::fromLatin1(block.toHex()));
        return true;
    });
}

// Returning false tells OnCard that nothing changed, so reading does not rewrite the card file.
int TqvSimulatedBillingBox::ReadLineWords(TBoxLineWordBlock &block)
{
    return OnCard("ReadLineWords", [&](TCard &c) {
        c.Get("lineWords", block);
        return false;
    });
}

// Replaces the words of all eight lines; a caller changing one line must supply the others'
// current words as well.
int TqvSimulatedBillingBox::WriteLineWords(const TBoxLineWordBlock &block)
{
    return OnCard("WriteLineWords", [&](TCard &c) {
        c.Set("lineWords", block);
        return true;
    });
}

int TqvSimulatedBillingBox::WritePickupDelays(const TBoxPickupDelayBlock &block)
{
    return OnCard("WritePickupDelays", [&](TCard &c) {
        c.Set("pickupDelays", block);
        return true;
    });
}

// The simulated clock stands still: it returns the stored values and does not advance with time.
int TqvSimulatedBillingBox::ReadClock(TBoxClockBlock &block)
{
    return OnCard("ReadClock", [&](TCard &c) {
        c.Get("clock", block);
        return false;
    });
}

int TqvSimulatedBillingBox::WriteClock(const TBoxClockBlock &block)
{
    return OnCard("WriteClock", [&](TCard &c) {
        c.Set("clock", block);
        return true;
    });
}

// Delivers the next record and advances the count in the card's JSON, so the position outlives the
// selection and the program. With recordsRead at 2, two non-blank lines are passed over, the third
// fills the block and 3 is saved.
int TqvSimulatedBillingBox::ReadRecord(TBoxRecordBlock &block)
{
    // Kept apart from the status because OnCard also answers 0 when no record is left; that case
    // becomes 1 below and is logged as a further line.
    bool delivered = false;
    const int status = OnCard("ReadRecord", [&](TCard &c) {
        const qint64 read = c.json.value(QStringLiteral("recordsRead")).toInteger();
        QFile f(RecordsFile(m_box, m_card));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        qint64 line = 0;
        while (!f.atEnd()) {
            const QByteArray text = f.readLine().trimmed();
            if (text.isEmpty())
                continue;
            if (line++ < read)
                continue;
            block.fill(0);
            // simplified() collapses runs of blanks, so split yields no empty fields. Fields past
            // the 28th are dropped; missing or non-numeric ones become 0.
            const QList<QByteArray> parts = text.simplified().split(' ');
            for (qsizetype i = 0; i < parts.size() && size_t(i) < block.size(); ++i)
                block[size_t(i)] = parts.at(i).toInt();
            // OnCard saves this after body returns. If the save throws, the record still counts as
            // unread and is delivered again.
            c.json.insert(QStringLiteral("recordsRead"), read + 1);
            delivered = true;
            return true;
        }
        return false;
    });
    // Nothing waiting: the box answers with a status other than 0 (1: no record), which ends the reading.
    return status == 0 && !delivered ? Log("ReadRecord", 1) : status;
}

int TqvSimulatedBillingBox::ReadLineStates(TBoxLineStateBlock &block)
{
    return OnCard("ReadLineStates", [&](TCard &c) {
        c.Get("lineStates", block);
        return false;
    });
}

int TqvSimulatedBillingBox::ReadDialledDigits(TBoxDigitBlock &block)
{
    return OnCard("ReadDialledDigits", [&](TCard &c) {
        c.Get("digits", block);
        return false;
    });
}

int TqvSimulatedBillingBox::ReadLineMeters(TBoxMeterBlock &block)
{
    return OnCard("ReadLineMeters", [&](TCard &c) {
        c.Get("meters", block);
        return false;
    });
}

// One flat array serves all eight lines, 32 integers each, so the third line starts at element 64.
int TqvSimulatedBillingBox::ReadLineCalls(TBoxCallBlock &block)
{
    return OnCard("ReadLineCalls", [&](TCard &c) {
        c.Get("calls", block);
        return false;
    });
}

// A library path that is set but fails to load gives null without trying the simulation, so
// simulated data cannot mask a broken driver setting. Blank paths count as unset. why may be null
// and is written only on failure.
std::unique_ptr<IBillingBox> OpenBillingBox(const QString &libraryPath, const QString &simulationFolder, QString *why)
{
    if (!libraryPath.trimmed().isEmpty()) {
        auto lib = std::make_unique<TqvBillingBoxLibrary>(libraryPath.trimmed());
        if (lib->Loaded())
            return lib;
        if (why)
            *why = lib->Error();
        return nullptr;
    }
    if (!simulationFolder.trimmed().isEmpty()) {
        if (QFileInfo(simulationFolder.trimmed()).isDir())
            return std::make_unique<TqvSimulatedBillingBox>(simulationFolder.trimmed());
        if (why)
            *why = QStringLiteral("模拟计费箱的目录不存在：%1").arg(simulationFolder);
        return nullptr;
    }
    if (why)
        *why = QStringLiteral("没有设置计费箱设备（计费箱驱动程序库或模拟计费箱目录）。");
    return nullptr;
}
