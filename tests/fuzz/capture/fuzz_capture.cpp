// Arbitrary bytes through the record-line road of the capture: the line cutter (the first byte chooses
// the line end and how the rest is cut into reads), then every line through ParseHdLine and
// SetHdCallType with a fixed-position format (Panasonic pattern B layout) and a separator format (Avaya
// IP Office layout). Any crash, sanitizer report or line longer than the cutter allows is a finding.
#include "capture/ULineCutter.h"
#include "capture/format/UHdLineParser.h"
#include "capture/format/UhdgsOfPos.h"
#include "capture/format/UhdgsOfSep.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

namespace {

ThdgsOfPos *Panasonic()
{
    static ThdgsOfPos *p = [] {
        auto *f = new ThdgsOfPos;
        f->BContainHDQSSJ = false;
        f->BContainHDZZSJ = true;
        f->BContainZH = true;
        f->zjFrom = 17, f->zjTo = 21, f->trkFrom = 23, f->trkTo = 24, f->bjFrom = 26, f->bjTo = 45;
        f->zzRiFrom = 1, f->zzRiTo = 2, f->zzYueFrom = 4, f->zzYueTo = 5, f->zzNianFrom = 7, f->zzNianTo = 8;
        f->zzShiFrom = 10, f->zzShiTo = 11, f->zzFenFrom = 13, f->zzFenTo = 14, f->zzAmPmFrom = 15, f->zzAmPmTo = 16;
        f->thShiFrom = 47, f->thShiTo = 48, f->thFenFrom = 50, f->thFenTo = 51, f->thMiaoFrom = 53, f->thMiaoTo = 54;
        f->infoIdFrom = 78, f->infoIdTo = 80;
        f->ZhOption.zhDirectByPos = true;
        f->ZhOption.zhFrom = 67, f->ZhOption.zhTo = 76;
        TCallTypeItem na;
        na.strCallTypeId = QStringLiteral("NA");
        na.callType = 4;
        na.BCount = false;
        f->CallTypes().Add(na);
        return f;
    }();
    return p;
}

ThdgsOfSep *Avaya()
{
    static ThdgsOfSep *s = [] {
        auto *f = new ThdgsOfSep;
        f->FieldSeparator = QStringLiteral(",");
        f->qsDateTimeIndex = 1;
        f->durationIndex = 2;
        f->durationFmtId = 2;
        f->zjIndex = 4;
        f->infoIdIndex = 5;
        f->bjIndex = 6;
        f->zhIndex = 8;
        f->trkIndex = 14;
        f->BContainZH = true;
        TCallTypeItem o;
        o.strCallTypeId = QStringLiteral("O");
        f->CallTypes().Add(o);
        return f;
    }();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    Panasonic();
    Avaya();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int separator = data[0] % 2 ? 10 : 13;
    const size_t readSize = 1 + data[1] % 64;
    TqvLineCutter cutter(separator);
    std::vector<TqvHdLine> lines;
    for (size_t i = 2; i < size; i += readSize)
        cutter.Add(reinterpret_cast<const char *>(data) + i, qint64(std::min(readSize, size - i)), -1, lines);
    if (cutter.Pending().size() > kMaxLineBuffer)
        std::abort();
    for (const TqvHdLine &line : lines) {
        for (const QChar c : line.Text)
            if (c.unicode() < 32 || c.unicode() > 126)
                std::abort();
        for (ThdgsBase *format : {static_cast<ThdgsBase *>(Panasonic()), static_cast<ThdgsBase *>(Avaya())}) {
            TqvFetchedHd record;
            if (ParseHdLine(format, line.Text, record) == 0) {
                SetHdCallType(*format, record);
                if (!record.HasStart())
                    std::abort();
                (void)record.ToText();
            }
        }
    }
    return 0;
}
