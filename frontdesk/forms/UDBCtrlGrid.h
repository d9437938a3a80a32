#pragma once
// TDBCtrlGrid: a data-control grid — one panel per record, ColCount x RowCount panels at a time, filled
// column by column along each row (vertical orientation), over a TDataSource. Each panel shows a few
// fields as labels, one under the other; OnPaintPanel paints the panel's background first (the data set
// stands on that panel's record while it runs) and may set the labels' font and colour. The grid follows
// the data set's current record; a click makes the clicked panel current and fires OnPanelClick.
// Keyboard: the arrows, Home, End, Page Up/Down move the current record; Enter, Space and the menu key
// fire OnPanelClick at the current panel.
#include "platform/db/UDataSet.h"

#include <QColor>
#include <QFont>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QScrollBar;

class TDBCtrlGrid : public QWidget {
    Q_OBJECT
public:
    explicit TDBCtrlGrid(QWidget *parent = nullptr);
    ~TDBCtrlGrid() override;

    void SetDataSource(TDataSource *source);
    TDataSource *DataSource() const;
    TDataSet *DataSet() const;

    // A label per field, top to bottom.
    struct TLabel {
        QString FieldName;
        bool Bold = false;
    };
    void SetLabels(std::vector<TLabel> labels)
    {
        m_labels = std::move(labels);
        update();
    }
    const std::vector<TLabel> &Labels() const { return m_labels; }
    // The labels' font and colour for the panel being painted (OnPaintPanel sets them).
    void SetLabelFont(const QFont &font, const QColor &color)
    {
        m_labelFont = font;
        m_labelColor = color;
    }

    int ColCount() const { return m_cols; }
    int RowCount() const { return m_rows; }
    void SetColCount(int count);
    void SetRowCount(int count);
    int PanelCount() const { return m_cols * m_rows; }
    int PanelWidth() const;
    int PanelHeight() const;
    // The area of the panels (the client area without the scroll bar).
    QRect PanelArea() const;
    // The current record's panel (-1 when it is not shown); setting moves the data set to that panel's record.
    int PanelIndex() const;
    void SetPanelIndex(int index);
    // Index of the record shown in panel 0 (0-based).
    int TopRecord() const { return m_top; }
    // Width kept free at the right of the first two label lines (for glyphs painted there).
    int GlyphWidth = 16;
    bool AllowInsert = false;
    bool AllowDelete = false;

    // The painter while a panel is painted (null otherwise).
    QPainter *Canvas() const { return m_canvas; }
    // The panel's rectangle in client coordinates.
    QRect PanelRect(int index) const;
    // The panel under a client point; -1 outside every panel holding a record.
    int PanelAt(const QPoint &at) const;

    std::function<void(TDBCtrlGrid *grid, int index)> OnPaintPanel;
    std::function<void(TDBCtrlGrid *grid, const QPoint &globalPos)> OnPanelClick;
    std::function<void(TDBCtrlGrid *grid, int x, int y)> OnMouseMove;

    // The number of panels painted so far (for measurements).
    long long PaintedPanels() const { return m_painted; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    class Link;
    friend class Link;
    void DataChanged();
    void EnsureCurrentVisible();
    void UpdateScrollBar();
    int RecordCountOf() const;
    void MoveTo(int record);

    std::unique_ptr<Link> m_link;
    QScrollBar *m_scroll = nullptr;
    std::vector<TLabel> m_labels;
    QFont m_labelFont;
    QColor m_labelColor;
    int m_cols = 1;
    int m_rows = 1;
    int m_top = 0;
    int m_paintCurrent = 0;
    bool m_painting = false;
    QPainter *m_canvas = nullptr;
    long long m_painted = 0;
};
