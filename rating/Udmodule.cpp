/*
 * Requires dmConnect before it registers the upgrade step and publishes itself in dmodule; the
 * destructor clears that global only while it still points to this instance.
 */
#include "rating/Udmodule.h"

#include "core/UTraceInfo.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "rating/UHuaDanStore.h"

Tdmodule *dmodule = nullptr;

Tdmodule::Tdmodule(QObject *owner) : TDataModule(owner)
{
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    RegisterCallAccountingUpgrade();
    dmodule = this;
    m_trace = CreateTraceInfo(this);
}

Tdmodule::~Tdmodule()
{
    if (dmodule == this)
        dmodule = nullptr;
    delete m_trace;
    m_trace = nullptr;
}
