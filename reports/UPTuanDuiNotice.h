#pragma once
// The team notice "团队通知单" of a guest team in house, printed at the registration desk: the team's
// registration data (reception object, dates, contacts, origin and destination, head count, member code,
// paying unit, receptionist, settlement style, team deposit, person settling), the numbers of its rooms
// in house and checked out, the list of its in-house rooms with their levels, and its remark, with a line
// for the signature of its leader or of the person settling. Half a page (210 × 120 mm) by default, paper
// title "团队通知单".
//
// The team's row is read when the notice is built; the room counts and the room list are read by the
// preview handler each time the preview lays the notice out.
#include "hotel/UTuanDuiInfo.h"
#include "reports/UqvReport.h"

#include <map>

class QWidget;

class TPTuanDuiNotice : public TqvReport {
public:
    // Reads the team's in-house row by its Tuandui_id; a failing statement raises its message.
    TPTuanDuiNotice(QWidget *owner, const TTuanDuiInfo &team);
    ~TPTuanDuiNotice() override;

    TTuanDuiInfo TuanDuiInfo;
    QString TitleText;    // organisation name + "团队通知单"
    QString OperatorText; // the operator after "制表:"
    // Set by the preview handler: the counts as printed ("" below 1) and the memo's lines.
    QString RoomCntText, JzCntText, ZzCntText;
    QStringList MemoLines;

    // The printed value of a team column ("" when the team has no row).
    QString Value(const QString &column) const;
    void ApplyPaperMethod() override;
    // The preview handler: paper, room counts, room list, dashed line and remark.
    void QuickRepPreview();

private:
    void BuildBands();
    std::map<QString, QString> m_values;
};

// Builds the notice of the team and shows it in the preview; returns when the preview is closed.
void PreviewTuanDuiNotice(QWidget *owner, const TTuanDuiInfo &team);
