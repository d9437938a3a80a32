#pragma once
// The call-accounting data module Tdmodule (global dmodule). Its windows own the tables and queries they
// show, and no data set of call accounting is shared between windows: each window opens its settings tables
// through the functions of URatingDataSets.h (the same set-up and checks wherever a table shows) and its
// results through queries of its own, and a print-out gets the rows of the window that prints. What stays
// here is the module's place in the start-up: building it registers the call-accounting step of the
// database upgrade (AddAccountUserColumns) and its operation-log writer.
//
// Built once at start-up after dmConnect and before the hotel module; main thread only.
#include "core/UDataModule.h"

class TTraceInfo;

class Tdmodule : public TDataModule {
    Q_OBJECT
public:
    explicit Tdmodule(QObject *owner = nullptr);
    ~Tdmodule() override;

private:
    TTraceInfo *m_trace = nullptr;
};

extern Tdmodule *dmodule;
