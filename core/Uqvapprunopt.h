#pragma once
// The run options: which features of the edition this run has. Bits 0 to 13 are valid; bit 6, 7 and
// 9 to 12 carry no name (bit 6 only matters to the main menu's visibility rule).
#include <cstdint>

enum TqvAppRunOpt : int {
    roCallBilling = 0,      // call-billing module: call-record threads, billing menus, live call list
    roComComponent = 1,     // the connection is supplied by the edition's component (never set here)
    roGuestRoom = 2,        // guest-room module: room-status board, hotel menus; the default
    roBillingBox = 3,       // billing-box hardware of the direct-dial edition (never set here)
    roModelA = 4,           // first hardware-model variant (never set here)
    roModelB = 5,           // second hardware-model variant (never set here)
    roSqlServer = 8,        // server back end: account sets, server clock, server dialect of statements
    roSqlServerMaster = 13, // server back end on the master catalogue (administration mode)
};

// The set of run options, one bit per option.
using TqvAppRunOpts = std::uint16_t;

constexpr int kRunOptFirstBit = 0;
constexpr int kRunOptLastBit = 13;
