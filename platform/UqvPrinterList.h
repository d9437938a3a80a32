#pragma once
// The printers of this machine as the print server (CUPS) lists them, looked up on a thread of its own. A
// window that only shows a printer's name (the report preview's status bar) takes the last answer and never
// waits for the server, which may take seconds to answer the first time in a session (a server started on
// demand, printers looked for on the network). Printing and the page set-up still ask the server themselves.
//
//     qvprinters::StartLookup();                 // at program start, and whenever a fresher answer is wanted
//     if (const auto known = qvprinters::Known()) panel->setText(known->Default);
//     int seen = qvprinters::Generation();       // ... later: a newer answer when Generation() != seen
#include <QString>
#include <QStringList>
#include <optional>

namespace qvprinters {

struct TqvPrinterNames {
    QStringList Names; // every printer, as the print dialog names it ("name" or "name/instance")
    QString Default;   // the default printer; empty when none is set
};

// Starts a look-up unless one is under way; returns at once.
void StartLookup();
// The answer of the last look-up that finished; none before the first one has.
std::optional<TqvPrinterNames> Known();
// How many look-ups have finished (grows by one with each answer).
int Generation();
// True while a look-up is under way.
bool LookupRunning();

} // namespace qvprinters
