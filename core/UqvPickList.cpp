/*
 * Refills a combo box while its signals are blocked, so connected slots don't react to
 * intermediate states.
 */
#include "core/UqvPickList.h"

#include <QComboBox>
#include <QSignalBlocker>

void qvFillPickList(QComboBox *combo, const QStringList &texts)
{
    if (!combo)
        return;
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (int i = 0; i < texts.size(); ++i)
        combo->addItem(texts.at(i), i);
    combo->setCurrentIndex(-1);
}
