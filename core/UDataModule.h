#pragma once
// The base of the program's data modules (dmConnect, the hotel, call-accounting and goods modules):
// a non-visual owner of data sets and services. The operation log recognises its owners by this class.
#include <QObject>

class TDataModule : public QObject {
    Q_OBJECT
public:
    explicit TDataModule(QObject *owner = nullptr) : QObject(owner) {}
    ~TDataModule() override = default;
};
