/*
 * Fills three image lists from picture strips in the program's built-in resources and publishes
 * their owner through a global pointer for as long as it lives.
 */
#include "ui/Udmimagelist.h"

#include <QtGlobal>

TdmImageList *dmImageList = nullptr;

static void InitImageResources()
{
    Q_INIT_RESOURCE(qvimages);
}

TdmImageList::TdmImageList(QObject *owner) : QObject(owner)
{
    // The resources must be registered first, because the LoadStrip calls below read from them.
    InitImageResources();
    setObjectName(QStringLiteral("dmImageList"));
    ImageListToolBar32 = new TqvImageList(32, 32, this);
    ImageListToolBar32->setObjectName(QStringLiteral("ImageListToolBar32"));
    ImageListToolBar32->LoadStrip(QStringLiteral(":/qvimages/toolbar32.png"));
    StateImageList16 = new TqvImageList(16, 16, this);
    StateImageList16->setObjectName(QStringLiteral("StateImageList16"));
    StateImageList16->LoadStrip(QStringLiteral(":/qvimages/state16.png"));
    ImageListMenu16 = new TqvImageList(16, 16, this);
    ImageListMenu16->setObjectName(QStringLiteral("ImageListMenu16"));
    ImageListMenu16->LoadStrip(QStringLiteral(":/qvimages/menu16.png"));
    dmImageList = this;
}

TdmImageList::~TdmImageList()
{
    // Another module may have replaced this one in the global, so a pointer to that one stays.
    if (dmImageList == this)
        dmImageList = nullptr;
}
