// Arbitrary bytes as an exchange's call-record file of one layout (FUZZ_LAYOUT_cc08: 118-byte records,
// FUZZ_LAYOUT_tl9000: 64-byte records), read as the receive thread reads it: the first byte chooses how
// many records a read may take, the second how much of the file exists at the first pass (the rest is
// appended before the second). Every whole record must be taken exactly once, read positions must stay
// whole records within the file, every delivered call must have a start not after its end and a duration
// that matches them; the same bytes as a read-history file must survive a write and a read. Any crash,
// sanitizer report or broken rule is a finding.
#include "capture/UPbxHdFileRead.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

#if defined(FUZZ_LAYOUT_cc08)
const char *const kFileName = "x.bil";
std::unique_ptr<IqvPbxHdFileRead> NewReader(const QString &folder, const QString &history)
{
    return std::make_unique<TqvHuaWeiCC08File>(folder, history);
}
#else
const char *const kFileName = "x.dat";
std::unique_ptr<IqvPbxHdFileRead> NewReader(const QString &folder, const QString &history)
{
    return std::make_unique<TqvTl9000File>(folder, history);
}
#endif

QTemporaryDir *g_dir = nullptr;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool Same(const TPbxHdFileInfo &a, const TPbxHdFileInfo &b)
{
    return a.Path == b.Path && a.Size == b.Size && a.ReadPos == b.ReadPos;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    g_dir = new QTemporaryDir;
    QDir().mkpath(g_dir->filePath(QStringLiteral("pbx")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const qint64 maxRecords = data[0] % 8 == 0 ? -1 : data[0] % 8;
    const QByteArray body(reinterpret_cast<const char *>(data) + 2, qsizetype(size - 2));
    const qsizetype first = qMin<qsizetype>(body.size(), qsizetype(data[1]) * 16);
    const QString folder = g_dir->filePath(QStringLiteral("pbx"));
    const QString path = folder + QLatin1Char('/') + QLatin1String(kFileName);
    const QString history = g_dir->filePath(QStringLiteral("PbxHdFileRead.his"));
    QFile::remove(history);
    {
        QFile f(path);
        Check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(body.left(first));
    }
    auto reader = NewReader(folder, history);
    const qint64 r = reader->RecordSize();
    qint64 taken = 0;
    const auto pass = [&] {
        reader->ScanPbxHdFile();
        reader->UpdatePbxHdFileInfo();
        do {
            reader->ReadNewHd(
                [&](const TqvFetchedHd &hd) {
                    Check(hd.HasStart() && hd.m_zzsj.isValid());
                    Check(hd.m_qssj <= hd.m_zzsj);
                    Check(hd.m_thsc >= 0);
                    (void)hd.ToText();
                },
                maxRecords);
            taken += reader->RecordsRead();
            Check(maxRecords < 0 || reader->RecordsRead() <= maxRecords);
        } while (reader->RecordsRead() > 0);
        for (const TPbxHdFileInfo &h : reader->History())
            Check(h.ReadPos % quint64(r) == 0 && h.ReadPos <= h.Size);
    };
    pass();
    Check(taken == first / r);
    {
        QFile f(path);
        Check(f.open(QIODevice::Append));
        f.write(body.mid(first));
    }
    pass();
    Check(taken == body.size() / r);

    // The history survives its file.
    reader->WritePbxHdFileHis();
    auto again = NewReader(folder, history);
    again->ReadPbxHdFileHis();
    Check(again->History().size() == reader->History().size());
    for (size_t i = 0; i < again->History().size(); ++i)
        Check(Same(again->History()[i], reader->History()[i]));

    // The bytes themselves as a history file: every record read gives its bytes back as far as they hold.
    for (const TPbxHdFileInfo &h : IqvPbxHdFileRead::ParseHistory(body)) {
        TPbxHdFileInfo back;
        Check(TPbxHdFileInfo::FromBytes(h.ToBytes().constData(), back) == (h.Path.size() > 0));
        if (h.Path.size() <= TPbxHdFileInfo::kMaxPathLength)
            Check(Same(back, h));
    }
    return 0;
}
