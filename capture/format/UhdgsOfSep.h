#pragma once
// The separator call-record format (HdFieldExtractStyle 1): the fields of a call stand between occurrences
// of a separator text (which may be longer than one character). A field is named by its position n,
// counted from 1: the text before the n-th separator; 0 means the line has no such field. The start and
// end are one date-and-time field each, the duration one field in one of three formats. No number
// cleaning and no prefix stripping: the fields are used as they stand, trimmed.
//
// Registry values after the common ones, always and in this order: FieldSeparator (REG_SZ), zjIndex,
// bjIndex, trkIndex, qsDateTimeIndex, qsDateTimeFmtId, zzDateTimeIndex, zzDateTimeFmtId, durationIndex,
// durationFmtId, zhIndex, infoIdIndex (REG_DWORD); missing ones load as "," and 0. The object's style is
// always 1 after loading from the registry.
#include "capture/format/Uqvhdgsclasses.h"

#include <QStringList>

class ThdgsOfSep : public ThdgsBase {
public:
    explicit ThdgsOfSep(const QString &keyPath = QString::fromLatin1(kHdgsKeyPath));

    bool SaveToRegistry() override;
    void LoadFromRegistry() override;
    bool SaveToLibrary(const QString &section) override;
    bool LoadFromLibrary(const QString &section) override;

    bool HasInfoId() const override { return infoIdIndex > 0; }
    int GetInfoId(const QString &line, QString &text) const override;
    int GetCaller(const QString &line, QString &text) const override;
    int GetTrunk(const QString &line, QString &text) const override;
    int GetCalled(const QString &line, QString &text) const override;
    int GetAccount(const QString &line, QString &text) const override;
    int IsAccountCall(const QString &line, bool &isAccount) const override;
    // A date-time field is read as year-month-day hours:minutes[:seconds] with '/' taken as '-' (the date
    // alone means midnight). A time without a date is no start or end.
    int GetStartTime(const QString &line, QDateTime &time) const override;
    int GetEndTime(const QString &line, QDateTime &time) const override;
    int GetDuration(const QString &line, qint64 &seconds) const override;
    void StripCalledPrefix(const QString &, QString &) const override {}
    QString Validate() const override;

    // The n-th field: the text before the n-th occurrence of the separator, trimmed of blanks and control
    // characters; empty for n = 0, for a line with fewer separators and for an empty separator. Always 0.
    static int GetSepField(const QString &line, int n, QString &text, const QString &separator);
    // Reads a date-time field text; false when it is none.
    static bool ReadDateTimeField(const QString &text, QDateTime &value);

    QString FieldSeparator = QStringLiteral(",");
    int zjIndex = 0;
    int bjIndex = 0;
    int trkIndex = 0;
    int qsDateTimeIndex = 0;
    int qsDateTimeFmtId = 0;
    int zzDateTimeIndex = 0;
    int zzDateTimeFmtId = 0;
    int durationIndex = 0;
    int durationFmtId = 0;
    int infoIdIndex = 0;
    int zhIndex = 0;
};

// The names of the date-time formats ("年-月-日 时:分:秒") and of the duration formats ("只含秒",
// "分:秒", "时:分:秒"), in id order, appended to the list (nothing for a null list).
void ListDateTimeFormats(QStringList *list);
void ListDurationFormats(QStringList *list);
inline constexpr int kDateTimeFormatCount = 1;
inline constexpr int kDurationFormatCount = 3;
