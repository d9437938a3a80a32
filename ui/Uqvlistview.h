#pragma once
// The list view (report style) with control over its column header: a sort arrow per column, header
// images from their own image list, an event when the user finishes dragging a column divider, and an
// event when the control has been created.
#include "platform/db/UDbCommon.h" // TAlignment: taLeftJustify, taRightJustify, taCenter (one definition for lists and grids)
#include "ui/Uqvimagelist.h"
#include "ui/Uqvusercomponent.h"

#include <QHeaderView>
#include <QPointer>
#include <QTreeWidget>
#include <vector>

// Header format bits of a sort arrow: 0 none, HDF_SORTUP the up arrow, HDF_SORTDOWN the down arrow.
using TqvLvSortMark = int;
inline constexpr TqvLvSortMark HDF_SORTDOWN = 0x0200;
inline constexpr TqvLvSortMark HDF_SORTUP = 0x0400;

class TqvListView;

// One column of the list view.
class TListColumn {
public:
    int Index() const { return m_index; }
    QString Caption() const { return m_caption; }
    int Width() const;
    void SetWidth(int width);
    TAlignment Alignment() const { return m_alignment; }
    int ImageIndex() const { return m_imageIndex; }
    // The header marks of the column: its sort arrow bits and its header image (-1 none).
    TqvLvSortMark SortMark() const { return m_sortMark; }
    int HeaderImage() const { return m_headerImage; }
    bool ImageOnRight() const { return m_imageOnRight; }

private:
    friend class TqvListView;
    friend class TqvListHeader;
    TqvListView *m_owner = nullptr;
    int m_index = 0;
    QString m_caption;
    TAlignment m_alignment = taLeftJustify;
    int m_imageIndex = -1;
    TqvLvSortMark m_sortMark = 0;
    int m_headerImage = -1;
    bool m_imageOnRight = false;
};

class TqvListHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TqvListHeader(TqvListView *owner);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TqvListView *m_owner;
    int m_tracked = -1;
};

class TqvListView : public QTreeWidget {
    Q_OBJECT
public:
    using TqvColumnHeaderEndTrack = std::function<void(TListColumn *column)>;

    explicit TqvListView(QWidget *parent = nullptr);
    ~TqvListView() override;

    TListColumn *AddColumn(const QString &caption, int width, TAlignment alignment = taLeftJustify);
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    TListColumn *Column(int index) const;
    void ClearColumns();

    TqvImageList *HeaderImages() const { return m_headerImages; }
    void SetHeaderImages(TqvImageList *list);
    void InitHeaderImages(TqvImageList *list);

    bool SetColumnSortMark(TListColumn *column, TqvLvSortMark mark);
    bool SetColumnSortMark(int index, TqvLvSortMark mark);
    bool SetColumnImageIdx(TListColumn *column, int imageIndex);
    bool SetColumnImageIdx(int index, int imageIndex);
    void ClearAllColumnImageIdx();

    TqvListHeader *HeaderControl() const { return m_header; }

    // Call once the list view is built: fires OnCreateWnd.
    void CreateWnd();

    TqvNotifyEvent OnCreateWnd;
    TqvColumnHeaderEndTrack OnColumnHeaderEndTrack;

private:
    friend class TqvListHeader;
    void OnNotifyHdnEndTrack(int section);
    void SyncHeaderLabels();

    TqvListHeader *m_header;
    std::vector<std::unique_ptr<TListColumn>> m_columns;
    QPointer<TqvImageList> m_headerImages;
};
