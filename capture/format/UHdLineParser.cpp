/*
 * Turns a record line into a call record by way of the format object that fits the extraction
 * style. ParseHdRecord is the whole path: ParseHdLine cleans the line and runs the format's
 * readers over it, then SetHdCallType picks the call type from the information id read before. The
 * record is filled in a local copy and handed over only on success, so a refused line leaves no
 * traces.
 */
#include "capture/format/UHdLineParser.h"

#include "capture/format/UhdgsOfPos.h"
#include "capture/format/UhdgsOfSep.h"

std::unique_ptr<ThdgsBase> CreateHdgsObject(int extractStyle, const QString &keyPath)
{
    switch (extractStyle) {
    case hesByPosition:
        return std::make_unique<ThdgsOfPos>(keyPath);
    case hesBySeparator:
        return std::make_unique<ThdgsOfSep>(keyPath);
    default:
        return nullptr;
    }
}

std::unique_ptr<ThdgsBase> CreateCurrentHdgs(const QString &keyPath)
{
    int style = 0;
    {
        // The plain object lives only long enough to tell the style; its other values are loaded
        // again by the object of that style.
        ThdgsBase plain(keyPath);
        style = plain.HdFieldExtractStyle;
    }
    return CreateHdgsObject(style, keyPath);
}

QString KeepPrintable(const QString &line)
{
    QString kept;
    kept.reserve(line.size());
    for (QChar c : line)
        if (c.unicode() >= 32 && c.unicode() <= 126)
            kept += c;
    return kept;
}

QString KeepPrintable(const QByteArray &bytes)
{
    QString kept;
    kept.reserve(bytes.size());
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u >= 32 && u <= 126)
            kept += QLatin1Char(static_cast<char>(u));
    }
    return kept;
}

int ParseHdLine(const ThdgsBase *format, const QString &rawLine, TqvFetchedHd &record)
{
    // Cleared before the first return, so every refusal below leaves an empty record.
    record.Clear();
    if (!format)
        return -1;
    const QString line = KeepPrintable(rawLine);
    if (line.isEmpty() || line.size() > kMaxRecordLineLength)
        return -1;

    TqvFetchedHd r;
    if (format->GetCaller(line, r.m_zj) != 0)
        return -1;
    // A trunk is optional; clearing it drops whatever a failed reader may have left.
    if (format->GetTrunk(line, r.m_trkNum) != 0)
        r.m_trkNum.clear();
    if (format->GetCalled(line, r.m_bj) != 0)
        return -1;
    if (format->HasInfoId() && format->GetInfoId(line, r.m_infoId) != 0)
        return -1;
    if (format->BContainZH) {
        bool isAccount = false;
        format->IsAccountCall(line, isAccount);
        // A call marked as an account call keeps m_bZh even when its code cannot be read.
        if (isAccount) {
            r.m_bZh = true;
            if (format->GetAccount(line, r.m_zh) != 0)
                r.m_zh.clear();
        }
    }
    qint64 seconds = 0;
    if (format->GetStartTime(line, r.m_qssj) != 0 || format->GetEndTime(line, r.m_zzsj) != 0 ||
        format->GetDuration(line, seconds) != 0)
        return -1;
    if (!r.HasStart() || seconds < 0)
        return -1;
    // A start of 10:00:00 with 90 seconds gives an end of 10:01:30.
    if (!r.m_zzsj.isValid())
        r.m_zzsj = r.m_qssj.addSecs(seconds);
    format->StripCalledPrefix(line, r.m_bj);
    r.SetDuration(seconds);
    record = r;
    return 0;
}

void SetHdCallType(const ThdgsBase &format, TqvFetchedHd &record)
{
    if (format.HasInfoId()) {
        const TCallTypeItem *item = format.CallTypes().FindByInfoId(record.m_infoId);
        // The kind is checked before copying; an unknown one falls through to the default below.
        if (item && item->callType >= 0 && item->callType < CallKindCount) {
            record.m_callType = *item;
            return;
        }
    }
    record.m_callType = TCallTypeItem();
    record.m_callType.callType = 0;
    record.m_callType.BCount = true;
    record.m_callType.strMemo = kDefaultCallTypeMemo;
}

bool ParseHdRecord(const ThdgsBase *format, const QString &line, TqvFetchedHd &record)
{
    if (!format || ParseHdLine(format, line, record) != 0 || !record.HasStart())
        return false;
    SetHdCallType(*format, record);
    return true;
}
