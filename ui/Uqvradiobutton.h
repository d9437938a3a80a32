#pragma once
// The radio button counterpart of TqvCheckBox (Uqvcheckbox.h holds what the two share).
#include "ui/Uqvcheckbox.h"

class TqvRadioButton : public TqvCaptionButton<QRadioButton> {
    Q_OBJECT
public:
    explicit TqvRadioButton(QWidget *parent = nullptr) : TqvCaptionButton(parent) {}
    explicit TqvRadioButton(const QString &caption, QWidget *parent = nullptr) : TqvCaptionButton(caption, parent) {}
};
