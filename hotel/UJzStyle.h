#pragma once
// Settlement styles (table JzStyle): the way a stay or team settles its bill, stored by name in the
// jzStyle column of stays, teams and reservations, each with the rule BZeroYingBu (the amount to settle
// must be zero at check-out with this style).
#include "core/UqvStringList.h"

#include <QString>

class TDataSet;

class TJzStyle {
public:
    TJzStyle() = default;
    virtual ~TJzStyle() = default;
    TJzStyle(const TJzStyle &) = default;
    TJzStyle &operator=(const TJzStyle &) = default;

    QString JzStyle;         // 结帐方式: the style's unique name, trimmed whenever read or written
    bool BZeroYingBu = true; // 应补为零: check-out refused while the amount to settle is not zero

    // Empty name, BZeroYingBu true.
    void Clear();
    void LoadFromDataSet(TDataSet *dataSet);
    // Into the current row of a data set in edit or insert state; the caller posts.
    void SaveToDataSet(TDataSet *dataSet) const;
};

// True when a style of that name exists (compared as the database compares names: ignoring case).
bool JzStyleExists(const QString &name);
// Before-post check of the set-up window: "结帐方式不能为空。", "结帐方式：%s 已经存在。 ".
void ValidateJzStyle(TDataSet *dataSet);
// Captions; BZeroYingBu shows no text (dmtolq's EmptyGetText).
void SetJzStyleCaptions(TDataSet *dataSet);
// Creates table JzStyle from its script when it does not exist.
void EnsureJzStyleTable();
// Appends every style in Id order, keyed by name (the list is not cleared first).
void FillJzStyles(TqvStrItems<TJzStyle> &list);
// Swaps the name and flag of the style with that Id and of its neighbour before it (up) or after it, in
// one transaction (a placeholder name first keeps the names unique at every step): a failure leaves both
// rows as they were. Returns the Id that now holds the moved style (the same Id without a neighbour).
int MoveJzStyle(int id, bool up);
