#pragma once
// Filling pick lists from a list of texts, for models that hand their choices to a window without
// including a widget header themselves.
#include <QStringList>

class QComboBox;

// The combo box's entries become the texts in order, each carrying its position as item data (Qt::UserRole);
// no entry is current afterwards and no change signal is emitted while filling. Nothing for a null box.
void qvFillPickList(QComboBox *combo, const QStringList &texts);
