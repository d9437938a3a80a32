#pragma once
// The links between the composition root and the subsystems: their data modules, the windows the main
// window opens, the maintenance services of its commands, and the windows behind the menu commands.
//
// Every link is a function that is empty while its subsystem is not built. A menu command whose link
// is empty is disabled (and so missing from the control panel and the tray menu); start-up skips the
// data modules and windows that do not exist. Each subsystem fills its own links in its Install…Links
// function (InstallCoreLinks, InstallRatingLinks, InstallHotelLinks, …); the composition root calls them
// in the order of the dependency graph (app/UqvSubsystems.cpp).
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
    // module dmWareHouse, as far as they exist.
    std::function<void(std::vector<std::unique_ptr<QObject>> &modules)> CreateDataModules;

    // --- windows of the editions ---
    // ShowHuaDanLiuShui(main window, 1): the live call-record list as an MDI child.
    std::function<void(QWidget *mainWindow)> ShowLiveCallList;
    // ShowFrmFanTai: the room-status board.
    std::function<void(QWidget *mainWindow)> ShowRoomStatusBoard;
    // Tfrmfantai::RefreshFangTai on the board when it exists.
    std::function<void()> RefreshRoomStatusBoard;
    // The board's status bar gets a resize when the board becomes the active child.
    std::function<void(QWidget *board)> ResizeBoardStatusBar;

    // --- internal mail ---
    // ShowFrmInnerMailMgr: the operator's mail box.
    std::function<void(QWidget *mainWindow)> ShowMailBox;
    // Closes the mail box window when it exists.
    std::function<void()> CloseMailBox;

    // --- maintenance services of the main window's commands ---
    // ResetRegistrationSerials (hotel): re-creates the stay tables so that serial numbers start at 1.
    std::function<void()> ResetRegistrationSerials;
    // ShowDataRestore: the restore window.
    std::function<void(QWidget *owner)> ShowDataRestore;
    // The account-set window TfrmDBAccountMgr, modal, with creating and deleting allowed.
    std::function<void(QWidget *owner)> ShowAccountSetWindow;
    // The connection settings of the database server (ShowDbConnectSettings, in place of a separate
    // administration program); true when they were saved.
    std::function<bool(QWidget *owner)> ShowConnectSettings;
    // The capture side's maintenance actions; each asks, stops and restarts the threads itself.
    std::function<void()> CompactBillingDatabase;
    std::function<void()> FilterDuplicateHuaDan;
    std::function<void()> ResetYytSerialNumbers;
    std::function<void(QWidget *owner)> ShowDataRecvAndForwardOpt;
    // ReloadJfSettings: the running call-record chain reloads its tariffs, coefficients and phone users
    // (the settings windows of call accounting call it when they close).
    std::function<void()> ReloadJfSettings;

    // --- the windows behind the other menu commands, by menu-item name ---
    // Each opens the item's window (its right has been checked by the main window).
    QHash<QString, std::function<void(QWidget *mainWindow)>> MenuCommands;
};

// The links in use.
TqvSubsystemLinks &SubsystemLinks();

// Adds a data-module maker after the ones installed before it (start-up creates the modules in that order).
void AppendDataModules(TqvSubsystemLinks &links,
                       std::function<void(std::vector<std::unique_ptr<QObject>> &modules)> create);
