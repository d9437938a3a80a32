#pragma once
// Parts shared by the hand-built dialogs of core/forms.
#include <QLabel>

// The caption of an edit field: right-aligned and vertically centred beside the field.
inline QLabel *NewFieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}
