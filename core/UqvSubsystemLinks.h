#pragma once
// The links between the composition root and the subsystems: their data modules, the windows the main
// window opens, the maintenance services of its commands, and the windows behind the menu commands.
//
// Each subsystem fills its own links in its Install…Links function (InstallCoreLinks, InstallRatingLinks,
// InstallHotelLinks, …); the composition root calls them in the order of the dependency graph
// (app/UqvSubsystems.cpp), before start-up, so that every slot is filled in every edition and the main
// window and start-up call them as they stand (core/UqvLink.h). The menu commands are a table by menu-item
// name: a menu item without one is disabled (and so missing from the control panel and the tray menu).
#include "core/UqvLink.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

struct TqvSubsystemLinks {
    // --- data modules (start-up creates them after dmConnect and dmImageList) ---
    // Appends, in this order, the call-accounting module dmodule, the hotel module dmtolq and the goods
    // module dmWareHouse.
    TqvLink<void(std::vector<std::unique_ptr<QObject>> &modules)> CreateDataModules{"CreateDataModules"};

    // --- windows of the editions ---
    // ShowHuaDanLiuShui(main window, 1): the live call-record list as an MDI child.
    TqvLink<void(QWidget *mainWindow)> ShowLiveCallList{"ShowLiveCallList"};
    // ShowFrmFanTai: the room-status board.
    TqvLink<void(QWidget *mainWindow)> ShowRoomStatusBoard{"ShowRoomStatusBoard"};
    // Tfrmfantai::RefreshFangTai on the board when it exists (nothing when it does not).
    TqvLink<void()> RefreshRoomStatusBoard{"RefreshRoomStatusBoard"};
    // The board's status bar gets a resize when the board becomes the active child.
    TqvLink<void(QWidget *board)> ResizeBoardStatusBar{"ResizeBoardStatusBar"};

    // --- internal mail ---
    // ShowFrmInnerMailMgr: the operator's mail box.
    TqvLink<void(QWidget *mainWindow)> ShowMailBox{"ShowMailBox"};
    // Closes the mail box window when it exists.
    TqvLink<void()> CloseMailBox{"CloseMailBox"};

    // --- maintenance services of the main window's commands ---
    // ResetRegistrationSerials (hotel): re-creates the stay tables so that serial numbers start at 1.
    TqvLink<void()> ResetRegistrationSerials{"ResetRegistrationSerials"};
    // ShowDataRestore: the restore window.
    TqvLink<void(QWidget *owner)> ShowDataRestore{"ShowDataRestore"};
    // The account-set window TfrmDBAccountMgr, modal, with creating and deleting allowed.
    TqvLink<void(QWidget *owner)> ShowAccountSetWindow{"ShowAccountSetWindow"};
    // The connection settings of the database server (ShowDbConnectSettings, in place of a separate
    // administration program); true when they were saved.
    TqvLink<bool(QWidget *owner)> ShowConnectSettings{"ShowConnectSettings"};
    // The capture side's maintenance actions; each asks, stops and restarts the threads itself.
    TqvLink<void()> CompactBillingDatabase{"CompactBillingDatabase"};
    TqvLink<void()> FilterDuplicateHuaDan{"FilterDuplicateHuaDan"};
    TqvLink<void()> ResetYytSerialNumbers{"ResetYytSerialNumbers"};
    TqvLink<void(QWidget *owner)> ShowDataRecvAndForwardOpt{"ShowDataRecvAndForwardOpt"};
    // ReloadJfSettings: the running call-record chain reloads its tariffs, coefficients and phone users
    // (the settings windows of call accounting call it when they close).
    TqvLink<void()> ReloadJfSettings{"ReloadJfSettings"};

    // --- the windows behind the other menu commands, by menu-item name ---
    // Each opens the item's window (its right has been checked by the main window).
    QHash<QString, std::function<void(QWidget *mainWindow)>> MenuCommands;
    // Runs the menu command of that name; one that no subsystem has put in throws EqvLinkNotFilled.
    void RunMenuCommand(const QString &name, QWidget *mainWindow) const;

    // Every slot above (not the menu commands), for the test that sees them filled.
    std::vector<const TqvLinkSlot *> Slots() const;
};

// The links in use.
TqvSubsystemLinks &SubsystemLinks();

// Adds a data-module maker after the ones installed before it (start-up creates the modules in that order).
void AppendDataModules(TqvSubsystemLinks &links,
                       std::function<void(std::vector<std::unique_ptr<QObject>> &modules)> create);
