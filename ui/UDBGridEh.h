#pragma once
// The data-aware grid (TDBGridEh): a table view over a data source whose rows are the data set's rows
// and whose current row is the data set's current record.
//
//  - Columns (TColumnEh) show fields by name. Without columns of its own the grid shows every visible
//    field (default columns, rebuilt when the data set's fields change); Columns().Add() makes the
//    columns the grid's own. A column takes its title, width and alignment from its field unless it sets
//    them; a title "A|B" is a two-level title: the band A stands over the title B, and neighbouring
//    columns with the same band share it.
//  - Titles: a click fires OnTitleClick; with dghAutoSortMarking the click also sets the column's sort
//    marker (one marked column at a time, dghMultiSortMarking keeps several), fires OnSortMarkingChanged
//    and, with SortDataSet, orders the data set by the marked columns (TCustomADODataSet::SetSort: the
//    database sorts). smUpEh is the ascending marker (▲), smDownEh the descending one (▼).
//  - Footer rows (FooterRowCount) under the rows, one TColumnFooterEh per column and row: sums, averages
//    and counts over the whole result (computed by the database when the data set can, see
//    TDataSet::Aggregate), a static text or a field value of the current record; computed while
//    SumList().Active.
//  - Cell hooks: OnGetCellParams (grid) and TColumnEh::OnGetCellParams (column) set the background, font,
//    alignment and text of a cell; OnDrawColumnCell draws on Canvas() after the default drawing
//    (DefaultDrawing) or instead of it. While a hook runs, the data set's fields read the cell's row.
//  - Selection: dgRowSelect marks whole rows; dgMultiSelect keeps a set of selected rows (Ctrl+click
//    toggles a row, keeping the row a plain click chose, Shift+click selects a range, a plain click clears)
//    read as bookmarks (SelectedRows); ShownSelectedRows gives the rows as drawn.
//  - FrozenCols: the first columns stay in place when the grid scrolls sideways.
//  - Large results: the grid asks its data set for random access (TDataSet::RandomAccess, when
//    RandomAccess is set on the grid, before the data set opens): it shows every row from the start and
//    reads only the rows it paints; dragging the scroll bar reads nothing until the thumb is let go.
//  - Editing (dgEditing, not ReadOnly): typing in a cell (a printable key, an input method's text, or a
//    double click first) puts the data set into edit state; Tab stores the cell and edits the next one;
//    leaving the row posts; Esc cancels; Insert inserts, Ctrl+Delete deletes (asking first with
//    dgConfirmDelete), Down on the last row appends. A record appended or inserted (by the grid or by a
//    window) is typed from its first editable column. A post takes the open cell editor's text first;
//    a post or cancel closes it. A text the field cannot take and a row refused at its post (leaving it)
//    are told as the program's balloon at the cell of the field they name (ShowCellHint).
//
// Grid coordinates (CellRect, Row, Col, MouseCoord) count the title row (row 0, with dgTitles) and the
// indicator column (column 0, with dgIndicator) like the classic grid: data row = Row() - TitleRowCount()
// is a row of the visible rows (TopRow first). CellRect is in the grid's own client coordinates.
#include "platform/db/UADODataSet.h"
#include "platform/db/UDataSetModel.h"
#include "ui/Uqvcolor.h"
#include "ui/Uqvusercomponent.h"

#include <QPointer>
#include <QTableView>
#include <functional>
#include <memory>
#include <vector>

class TDBGridEh;
class TDBGridEhTitle;
class TDBGridEhFooter;
class TDBGridEhDelegate;
class QPainter;

enum TSortMarkerEh { smNoneEh, smDownEh, smUpEh };
enum TFooterValueType { fvtNon, fvtSum, fvtAvg, fvtCount, fvtFieldValue, fvtStaticText };
enum TColumnButtonStyleEh { cbsNone, cbsEllipsis };

// Options (or-ed together).
enum TDBGridOption : unsigned {
    dgEditing = 1u << 0,
    dgAlwaysShowEditor = 1u << 1,
    dgTitles = 1u << 2,
    dgIndicator = 1u << 3,
    dgColumnResize = 1u << 4,
    dgColLines = 1u << 5,
    dgRowLines = 1u << 6,
    dgTabs = 1u << 7,
    dgRowSelect = 1u << 8,
    dgAlwaysShowSelection = 1u << 9,
    dgConfirmDelete = 1u << 10,
    dgCancelOnExit = 1u << 11,
    dgMultiSelect = 1u << 12,
};
using TDBGridOptions = unsigned;
inline constexpr TDBGridOptions DefaultDBGridOptions = dgEditing | dgTitles | dgIndicator | dgColumnResize |
                                                       dgColLines | dgRowLines | dgTabs | dgConfirmDelete |
                                                       dgCancelOnExit;

// A control of the window that works on the row being typed (its "应用", "取消"): a new row nothing was typed
// into stays when the focus leaves the grid for it, so that the command finds the row (dgCancelOnExit drops the
// row only when the focus goes elsewhere): "应用" then refuses the empty row at its cell instead of finding
// nothing to store.
void KeepGridRowFor(QWidget *control);

enum TDBGridEhOption : unsigned {
    dghFixed3D = 1u << 0,
    dghHighlightFocus = 1u << 1,
    dghAutoSortMarking = 1u << 2,
    dghMultiSortMarking = 1u << 3,
    dghRowHighlight = 1u << 4,
};
using TDBGridEhOptions = unsigned;

// State of a drawn cell (or-ed together).
enum TGridDrawStateItem : int { gdSelected = 1, gdFocused = 2, gdFixed = 4, gdCurrent = 8 };
using TGridDrawState = int;

// A cell position in grid coordinates.
struct TGridCoord {
    int X = -1; // column
    int Y = -1; // row
};

// What a draw handler draws with: the painter of the grid, and the brush and font the grid prepared for
// the cell (from its colours and the cell hooks). Valid while a draw event runs.
class TGridCanvas {
public:
    struct TBrush {
        TColor Color = clWindow;
    };
    TBrush Brush;
    TqvFont Font;
    QPainter *Painter = nullptr;

    // Fills the rectangle with the brush colour.
    void FillRect(const QRect &rect);
    // Text with the font, its top-left at (x, y), clipped to the rectangle (which is filled first).
    void TextRect(const QRect &rect, int x, int y, const QString &text);
    // Text on one line, vertically centred, aligned in the rectangle (2 pixels from the sides).
    void DrawText(const QRect &rect, const QString &text, TAlignment alignment);
    int TextWidth(const QString &text) const;
    int TextHeight(const QString &text) const;
};

// Parameters of one cell, set by the cell hooks before the cell is drawn.
struct TColCellParamsEh {
    QString Text;
    TColor Background = clWindow;
    TqvFont Font;
    TAlignment Alignment = taLeftJustify;
    TGridDrawState State = 0;
    int Row = -1; // 0-based row of the data set's result
};

class TColumnEh;
using TGetCellEhParamsEvent =
    std::function<void(TDBGridEh *Sender, TColumnEh *Column, TqvFont &AFont, TColor &Background, TGridDrawState State)>;
using TGetColCellParamsEvent = std::function<void(TColumnEh *Sender, bool EditMode, TColCellParamsEh &Params)>;
using TDrawColumnEhCellEvent =
    std::function<void(TDBGridEh *Sender, const QRect &Rect, int DataCol, TColumnEh *Column, TGridDrawState State)>;
using TDBGridEhClickEvent = std::function<void(TColumnEh *Column)>;
using TDBGridEhNotifyEvent = std::function<void(TDBGridEh *Sender)>;

// The title of a column.
class TColumnTitleEh {
public:
    explicit TColumnTitleEh(TColumnEh *column) : m_column(column) {}
    // The title text: set, else the field's display label (else the field name).
    QString Caption() const;
    void SetCaption(const QString &caption);
    bool CaptionAssigned() const { return m_captionSet; }
    TSortMarkerEh SortMarker() const { return m_sortMarker; }
    // Marks the column (clearing every other column's marker unless the grid keeps several).
    void SetSortMarker(TSortMarkerEh marker);
    // 1… for marked columns in marking order, 0 for unmarked ones.
    int SortIndex() const { return m_sortIndex; }
    void SetSortIndex(int index);
    bool TitleButton = false; // the title looks pressable
    TAlignment Alignment = taCenter;
    QString Hint;

private:
    friend class TDBGridEh;
    friend class TDBGridColumnsEh;
    TColumnEh *m_column;
    QString m_caption;
    bool m_captionSet = false;
    TSortMarkerEh m_sortMarker = smNoneEh;
    int m_sortIndex = 0;
};

// One footer cell of a column.
// The picture of a sum or average footer over a fractional (money) column that sets none of its own.
inline constexpr const char *kFooterMoneyFormat = "#,##0.00";

class TColumnFooterEh {
public:
    TFooterValueType ValueType = fvtNon;
    QString Value;         // the text of fvtStaticText
    QString FieldName;     // the field summed (fvtSum, fvtAvg, fvtFieldValue); empty = the column's field
    QString DisplayFormat; // number picture of the value; empty = the column's or the field's, else for
                           // a fractional column kFooterMoneyFormat
    TAlignment Alignment = taRightJustify;
    bool AlignmentSet = false; // else: static texts left, numbers right
    TColor Color = clDefault;  // clDefault = the grid's FooterColor
    TqvFont Font;
    bool FontSet = false; // else the grid's FooterFont
};

class TColumnEh {
public:
    explicit TColumnEh(TDBGridEh *grid);
    TColumnEh(const TColumnEh &) = delete;
    TColumnEh &operator=(const TColumnEh &) = delete;

    TDBGridEh *Grid() const { return m_grid; }
    int Index() const; // position among the grid's columns
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    TField *Field() const; // null when the data set has no such field

    TColumnTitleEh Title{this};
    // The first footer row and every footer row.
    TColumnFooterEh &Footer() { return Footers(0); }
    TColumnFooterEh &Footers(int row);

    int Width() const; // pixels: set, else from the field's display width and the title
    void SetWidth(int width);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool ReadOnly = false;
    TAlignment Alignment() const; // set, else the field's
    void SetAlignment(TAlignment alignment);
    TColor Color = clDefault; // clDefault = the grid's Color
    TqvFont Font;
    bool FontSet = false; // else the grid's font
    // Number or date-time picture of the cells (instead of the field's display text); empty = the field's.
    QString DisplayFormat;
    TColumnButtonStyleEh ButtonStyle = cbsNone; // cbsEllipsis: a "…" button in the focused cell
    // The characters a text cell takes typed when its rule allows fewer than its field's column holds (a
    // room number of 20 in a column of 50); 0: what the column holds (TField::TextLimit).
    int TextLimit = 0;
    // A tick box over a boolean field: the cell shows a check box (a draw hook may draw its own), and one
    // click on the cell, or Space on it, inverts the value, the data set put into edit first as the data
    // source allows. It takes no typing; a double click inverts it once, like a click, and raises no
    // OnDblClick. Also in a ReadOnly column (read-only for typing only); not in a read-only grid.
    bool Checkboxes = false;
    TGetColCellParamsEvent OnGetCellParams;
    int Tag = 0;

private:
    friend class TDBGridEh;
    friend class TDBGridColumnsEh;
    TDBGridEh *m_grid;
    QString m_fieldName;
    int m_width = -1;
    bool m_visible = true;
    bool m_alignmentSet = false;
    TAlignment m_alignment = taLeftJustify;
    std::vector<TColumnFooterEh> m_footers;
};

// The columns of a grid.
class TDBGridColumnsEh {
public:
    explicit TDBGridColumnsEh(TDBGridEh *grid) : m_grid(grid) {}
    int Count() const { return static_cast<int>(m_items.size()); }
    TColumnEh *Items(int index) const;
    TColumnEh *operator[](int index) const { return Items(index); }
    // A new column of the grid's own (the default columns go first).
    TColumnEh *Add();
    TColumnEh *Add(const QString &fieldName, const QString &caption = QString(), int width = -1);
    void Clear(); // back to default columns
    bool Customized() const { return m_customized; }
    // Columns of every visible field again, with their default settings.
    void RebuildColumns();
    std::vector<std::unique_ptr<TColumnEh>>::const_iterator begin() const { return m_items.begin(); }
    std::vector<std::unique_ptr<TColumnEh>>::const_iterator end() const { return m_items.end(); }

private:
    friend class TDBGridEh;
    friend class TColumnEh;
    TDBGridEh *m_grid;
    std::vector<std::unique_ptr<TColumnEh>> m_items;
    std::vector<std::unique_ptr<TColumnEh>> m_parked; // default columns while the data set is closed
    bool m_customized = false;
};

// The selected rows of a multi-select grid, read as bookmarks. The list of bookmarks is taken when first
// read after the selection changed and stays while rows are deleted, so a loop over it can go to each
// row, change or delete it.
class TBookmarkListEh {
public:
    explicit TBookmarkListEh(TDBGridEh *grid) : m_grid(grid) {}
    int Count() const;
    TBookmark Items(int index) const;
    TBookmark operator[](int index) const { return Items(index); }
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool selected);
    void Clear();
    void SelectAll();
    bool Find(const TBookmark &bookmark, int &index) const;
    int IndexOf(const TBookmark &bookmark) const;
    // Deletes every selected row from the data set (held controls meanwhile).
    void Delete();
    // The selected rows (0-based rows of the result) in order.
    std::vector<int> Rows() const;

private:
    friend class TDBGridEh;
    void Invalidate() { m_valid = false; }
    void Build() const;
    TDBGridEh *m_grid;
    mutable std::vector<TBookmark> m_snapshot;
    mutable bool m_valid = false;
};

// Sums of the footers.
class TDBGridEhSumList {
public:
    explicit TDBGridEhSumList(TDBGridEh *grid) : m_grid(grid) {}
    bool Active() const { return m_active; }
    void SetActive(bool active);
    // Computes every footer value again now.
    void RecalcAll();

private:
    TDBGridEh *m_grid;
    bool m_active = false;
};

class TDBGridEh : public QTableView {
    Q_OBJECT
public:
    explicit TDBGridEh(QWidget *parent = nullptr);
    ~TDBGridEh() override;

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *source);
    TDataSet *DataSet() const;
    TDataSetModel *Model() const { return m_model; }

    TDBGridColumnsEh &Columns() { return m_columns; }
    // The column showing a field (first one, name ignoring case); null when none does.
    TColumnEh *FieldColumns(const QString &fieldName) const;
    TColumnEh *ColumnOfModelColumn(int column) const;

    TDBGridOptions Options() const { return m_options; }
    void SetOptions(TDBGridOptions options);
    TDBGridEhOptions OptionsEh() const { return m_optionsEh; }
    void SetOptionsEh(TDBGridEhOptions options);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    bool UseMultiTitle() const { return m_useMultiTitle; }
    void SetUseMultiTitle(bool use);
    bool ShowRecNo() const { return m_showRecNo; } // record numbers in the indicator column
    void SetShowRecNo(bool show);
    int FrozenCols() const { return m_frozenCols; }
    void SetFrozenCols(int count);
    int FooterRowCount() const { return m_footerRows; }
    void SetFooterRowCount(int count);
    TColor FooterColor() const { return m_footerColor; }
    void SetFooterColor(TColor color);
    TqvFont FooterFont() const { return m_footerFont; }
    void SetFooterFont(const TqvFont &font);
    TColor Color() const { return m_color; } // cells
    void SetColor(TColor color);
    TColor FixedColor() const { return m_fixedColor; } // titles, indicator
    void SetFixedColor(TColor color);
    TqvFont TitleFont() const;
    void SetTitleFont(const TqvFont &font);
    TqvFont CellFont() const; // the grid's font with its colour
    void SetFontColor(TColor color);
    bool DefaultDrawing = true;
    // Asks the data set for random access before it opens (see the unit's notes).
    bool RandomAccess() const { return m_randomAccess; }
    void SetRandomAccess(bool on);
    // With dghAutoSortMarking: order the data set by the marked columns when the marking changes.
    bool SortDataSet = false;
    TDBGridEhSumList &SumList() { return m_sumList; }
    TBookmarkListEh &SelectedRows() { return m_selectedRows; }
    // The selected rows as the grid shows them: a whole-row multi-select grid without a selected row draws
    // its current row as selected (a row chosen by a plain click), so that row is selected here first.
    // Commands that act on "the selected rows" read them through this.
    TBookmarkListEh &ShownSelectedRows();

    // The current column and its field.
    int SelectedIndex() const;
    void SetSelectedIndex(int column);
    TField *SelectedField() const;
    void SetSelectedField(TField *field);

    // The program's balloon with the text at the cell of the field (name ignoring case) in the current row,
    // that cell made current and the grid focused; at the current cell when no field is named. False, showing
    // nothing, when the grid shows no such field or the cell cannot be brought into sight. A failure of the
    // grid's own editing that names a field it shows (Exception::Subject: a value the field cannot take, a
    // refused row's field) is told so; any other goes to the data-error handler (UDBCtrls.h).
    bool ShowCellHint(const QString &fieldName, const QString &text);

    // The footer text of a column in a footer row (as shown).
    QString FooterText(int column, int footerRow = 0) const;
    QVariant FooterValue(int column, int footerRow = 0) const;

    // Grid coordinates (see the unit's notes).
    int TitleRowCount() const;   // 1 with dgTitles, else 0
    int IndicatorOffset() const; // 1 with dgIndicator, else 0
    int Row() const;             // grid row of the current record (-1 when it is not among the visible rows)
    int Col() const;             // grid column of the current column
    int TopRow() const;          // first visible row of the result
    int VisibleRowCount() const; // rows that fit
    QRect CellRect(int aCol, int aRow) const; // empty when the cell is not visible
    TGridCoord MouseCoord(int x, int y) const;
    // The row of the result at a point of the grid's client area (-1 over titles, footers and empty space).
    int DataRowAt(const QPoint &pos) const;

    // During a draw event: the canvas of the cell.
    TGridCanvas *Canvas() { return &m_canvas; }
    // The grid's own drawing of a cell (for a draw handler that leaves DefaultDrawing off).
    void DefaultDrawColumnCell(const QRect &rect, int dataCol, TColumnEh *column, TGridDrawState state);

    // Events.
    TGetCellEhParamsEvent OnGetCellParams;
    TDrawColumnEhCellEvent OnDrawColumnCell;
    TDBGridEhClickEvent OnTitleClick;
    TDBGridEhClickEvent OnCellClick;
    TDBGridEhNotifyEvent OnSortMarkingChanged;
    TDBGridEhNotifyEvent OnEditButtonClick;
    TqvNotifyEvent OnDblClick;
    // Asked before Ctrl+Delete deletes with dgConfirmDelete; the default asks "Delete record?".
    std::function<bool(TDBGridEh *Sender)> OnConfirmDelete;

    // ---- for the grid's parts ----
    void TitleClicked(int modelColumn);
    void PaintCell(QPainter *painter, const QRect &rect, int row, int modelColumn, bool frozenView);
    void PaintFooter(QPainter *painter, const QRect &rect, int modelColumn, int footerRow);
    int RowHeight() const;
    int FooterHeight() const;
    QTableView *FrozenView() const { return m_frozen; }
    // Where the cell editor of a cell opens: over the frozen part for a frozen column, else in the rows.
    QWidget *EditorHost(const QModelIndex &index) const;
    void ColumnsChanged();    // columns added, removed or set up
    void ColumnLookChanged(); // titles, widths, colours
    void SortMarkersChanged(TColumnEh *marked);
    void InvalidateFooters();

signals:
    void titleClicked(int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

public:
    void keyboardSearch(const QString &) override {} // typed letters edit or do nothing; they never jump

private:
    class Link;
    friend class Link;
    friend class TColumnEh;
    friend class TColumnTitleEh;
    friend class TDBGridColumnsEh;
    friend class TBookmarkListEh;
    friend class TDBGridEhSumList;
    friend class TDBGridEhFooter;
    friend class TDBGridEhTitle;
    friend class TDBGridEhDelegate;

    void LinkActiveChanged();
    void DataChanged();
    void LayoutChanged();
    void DataSetScrolled();
    void RecordChanged(TField *field);
    void EditingChanged();
    void UpdateData();
    void RebuildDefaultColumns(bool notify = true);
    void ApplyColumns();
    void ApplyOptions();
    void UpdateFrozenGeometry();
    void AttachFrozenView(bool attach);
    bool FrozenViewAttached() const;
    void AlignRowsToScrollValue();
    void UpdateRowHeights();
    // The current cell goes to the data set's current record, in `column` when it is given (else the
    // current column).
    void SyncCurrentFromDataSet(int column = -1);
    // The first visible column (in the order shown) a value can be typed into; -1 when there is none.
    int FirstEditableColumn() const;
    // Closes the open cell editor without storing its text.
    void CloseCellEditor();
    void ComputeFooters();
    QString FooterSignature() const;
    void ScheduleFooters();
    void SelectionGesture(int row, Qt::KeyboardModifiers mods);
    // The cell is a tick box (a Checkboxes column over a field).
    bool IsTickCell(const QModelIndex &index) const;
    // Inverts the tick box of the cell (its row made current first); false when the grid may not change it.
    bool ToggleTick(const QModelIndex &index);
    void DrawTick(QPainter *painter, const QRect &rect, bool ticked);
    // The row made current and the data set put into edit as the source allows (a failure reported); false
    // when it may not be edited. The data set and the source must be there.
    bool EditRow(int row);
    QModelIndex IndexAtGridPoint(const QPoint &pos, bool *inFrozen = nullptr) const;
    int DefaultColumnWidth(const TColumnEh *column) const;
    // The title of the first shown column that gives the field a title of its own, bands and title joined
    // by a space ("首段|秒数/次" reads "首段 秒数/次"); empty when none does. The data layer names the field so
    // in its messages when the field has no display label of its own.
    QString TitleOfField(const TField *field) const;
    void ReportError(const std::exception &e);

    std::unique_ptr<Link> m_link;
    TDataSetModel *m_model;
    TDBGridColumnsEh m_columns{this};
    TDBGridEhSumList m_sumList{this};
    TBookmarkListEh m_selectedRows{this};
    TDBGridOptions m_options = DefaultDBGridOptions;
    TDBGridEhOptions m_optionsEh = dghFixed3D | dghHighlightFocus;
    bool m_readOnly = false;
    bool m_useMultiTitle = true;
    bool m_showRecNo = false;
    int m_frozenCols = 0;
    int m_footerRows = 0;
    TColor m_footerColor = clWindow;
    TqvFont m_footerFont;
    bool m_footerFontSet = false;
    TColor m_color = clWindow;
    TColor m_fixedColor = clBtnFace;
    TqvFont m_titleFont;
    bool m_titleFontSet = false;
    TColor m_fontColor = clWindowText;
    bool m_randomAccess = true;
    TGridCanvas m_canvas;

    TDBGridEhTitle *m_title = nullptr;
    TDBGridEhTitle *m_frozenTitle = nullptr;
    QTableView *m_frozen = nullptr;
    TDBGridEhFooter *m_footer = nullptr;
    TDBGridEhDelegate *m_delegate = nullptr;
    QPointer<QWidget> m_editor; // the last cell editor opened
    bool m_syncing = false;     // the current index follows the data set
    bool m_inGeometry = false;
    bool m_footersValid = false;
    bool m_footersScheduled = false;
    std::vector<std::vector<QVariant>> m_footerValues; // [column][footer row]
    QString m_footerSignature;
    int m_anchorRow = -1;        // Shift+click ranges start here
    bool m_plainClicked = false; // the last row choice was a plain click (Ctrl+click keeps its row)
    int m_currentColumn = 0;     // the current column, kept while the rows are read again
    bool m_removingRows = false;
    int m_sortCounter = 0;
    QPoint m_pressPos;
    bool m_tickDoubleClicked = false; // the release of a double click on a tick box is not a click
};
