#pragma once
// The program's shared pictures, drawn by image index from one place: the 32 x 32 tool-bar images, the
// 16 x 16 state images and the 16 x 16 menu images. The application creates the module once at start-up
// into the global dmImageList.
//
// Indexes with a fixed meaning:
//   ImageListMenu16     0 the program's tray icon; 15 a report entry; 42 "取消" / close; 45 "确认";
//                       47 a tree node; 48 a list entry (49 while selected); 49 a reservation without lock;
//                       53 a selected category; 64 a set item, 65 an unset item; 80 an hourly room (clock);
//                       81 a locked reservation; 82 a group (team room in small views); 83 a room under
//                       repair or in own use; 84 a room waiting for cleaning; 85 an individual guest's room;
//                       25 a vacant room; 89 new mail (envelope); 98 the balloon hint's icon.
//   StateImageList16    1 an unticked box, 2 a ticked box.
//   ImageListToolBar32  16 vacant room, 17 individual guest, 18 team, 19 waiting for cleaning, 20 repair or
//                       own use; the others serve as tab icons by the tab's index.
#include "ui/Uqvimagelist.h"

#include <QObject>

class TdmImageList : public QObject {
    Q_OBJECT
public:
    explicit TdmImageList(QObject *owner = nullptr);
    ~TdmImageList() override;

    TqvImageList *ImageListToolBar32;
    TqvImageList *StateImageList16;
    TqvImageList *ImageListMenu16;
};

// The one module, set by its constructor and cleared by its destructor.
extern TdmImageList *dmImageList;
