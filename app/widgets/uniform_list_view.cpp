/*
 * Shows column 0 of a model as rows of one height, so a row's place is found by arithmetic and no
 * layout is stored. The vertical bar counts rows, the horizontal one pixels, and painting, hit
 * testing and selection all work from those two values and the row height. Widths come from the
 * rows' text, a first batch at once and the rest in timer steps, with the progress kept in widest_
 * and unmeasured_. When rows come or go, the view measures first, then sets the scroll ranges,
 * then repaints and last tells accessibility.
 */
#include "app/widgets/uniform_list_view.h"

#include <QAbstractItemDelegate>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/widgets/quiet_scroll_bar.h"

namespace orvandel {

UniformListView::UniformListView(QWidget* parent) : QAbstractItemView(parent) {
  InstallListViewAccessibility();
  setSelectionMode(SingleSelection);
  // The scroll area owns its bars. QAbstractItemView follows the bars it was made with, so
  // the new ones are connected to it again.
  setVerticalScrollBar(std::make_unique<QuietScrollBar>(Qt::Vertical).release());
  setHorizontalScrollBar(std::make_unique<QuietScrollBar>(Qt::Horizontal).release());
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
          &UniformListView::verticalScrollbarAction);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
          &UniformListView::verticalScrollbarValueChanged);
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
          &UniformListView::horizontalScrollbarAction);
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
          &UniformListView::horizontalScrollbarValueChanged);
  // Single shot, because MeasureWaitingRows starts it again for as long as rows wait.
  measure_step_.setSingleShot(true);
  measure_step_.setInterval(0);
  connect(&measure_step_, &QTimer::timeout, this, &UniformListView::MeasureStep);
}

// Removals are followed through the model's signal, since the base class has a virtual only for
// rows about to be removed, when the count is still the old one. The old connection goes first, or
// setting the same model twice would handle each removal twice.
void UniformListView::setModel(QAbstractItemModel* model) {
  if (QAbstractItemModel* old = this->model())
    disconnect(old, &QAbstractItemModel::rowsRemoved, this, &UniformListView::RowsRemoved);
  QAbstractItemView::setModel(model);
  if (model)
    connect(model, &QAbstractItemModel::rowsRemoved, this, &UniformListView::RowsRemoved);
  MeasureRowHeight();
  MeasureAgain();
}

int UniformListView::RowCount() const {
  return model() ? model()->rowCount(rootIndex()) : 0;
}

QModelIndex UniformListView::RowIndex(int row) const {
  return model() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

// At least the viewport's width, so a click or a selection right of a short text still belongs to
// its row.
int UniformListView::RowWidth() const {
  return std::max(widest_, viewport()->width());
}

int UniformListView::SidewaysStep() const {
  return std::max(1, 3 * fontMetrics().averageCharWidth());
}

// In viewport coordinates. With rows 20 pixels high and the vertical bar at 3, row 5 has its top
// at 5 * 20 - 3 * 20 = 40.
QRect UniformListView::RowRect(int row) const {
  const int height = row_height_;
  return QRect(-horizontalOffset(), row * height - verticalOffset(), RowWidth(), height);
}

// The first and last row that `rect` touches, by height alone. Callers must check first <= last,
// as no rows is told by first > last: with 10 rows of 20 pixels, unscrolled, a rect whose top is
// at 300 gives first 15 and last 9.
std::pair<int, int> UniformListView::RowsIn(const QRect& rect) const {
  const int height = row_height_;
  if (height <= 0 || rect.isEmpty())
    return {0, -1};
  const int top = rect.top() + verticalOffset();
  const int bottom = rect.bottom() + verticalOffset();
  // Integer division rounds towards zero, so without this a bottom of -5 would count as row 0.
  if (bottom < 0)
    return {0, -1};
  return {std::max(top, 0) / height, std::min(bottom / height, RowCount() - 1)};
}

int UniformListView::RowsPerPage() const {
  const int height = row_height_;
  return height > 0 ? viewport()->height() / height : 0;
}

// The last row stands for all of them, so the cost is one size hint however long the list is. With
// no rows the height is 0, which the geometry methods take as nothing to show. Returns whether the
// height changed.
bool UniformListView::MeasureRowHeight() {
  int height = 0;
  const int rows = RowCount();
  if (rows > 0) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex last = RowIndex(rows - 1);
    if (QAbstractItemDelegate* delegate = itemDelegateForIndex(last))
      height = std::max(delegate->sizeHint(option, last).height(), 0);
  }
  const bool changed = height != row_height_;
  row_height_ = height;
  return changed;
}

// Fills the table and text_margin_ together on first use after a font or style change, so the
// margin is up to date only once this has run.
const TextWidths& UniformListView::CurrentTextWidths() {
  if (!text_widths_) {
    text_widths_ = TextWidths::Of(font());
    text_margin_ = MeasureTextMargin();
  }
  return *text_widths_;
}

// What a row adds to its text: the style's width for a row holding "x", less the width of the "x"
// itself. A row of 14 pixels around a text of 6.2 gives 14 - 7 = 7.
int UniformListView::MeasureTextMargin() const {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.features |= QStyleOptionViewItem::HasDisplay;
  option.text = QStringLiteral("x");
  const int row =
      style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width();
  // The text's own width as the style lays it out.
  QTextLayout layout(option.text, option.font);
  layout.beginLayout();
  const QTextLine line = layout.createLine();
  layout.endLayout();
  return std::max(0, row - static_cast<int>(std::ceil(line.naturalTextWidth())));
}

// The result is never less than `known`, so a width can shrink only where the caller starts again
// from 0. The floor is what `known` leaves for text, in 1/64 pixel: 200 known with a margin of 8
// gives 192 * 64 = 12288, and a text no wider than that cannot change the result.
int UniformListView::MeasureWidest(int first, int last, int known) {
  first = std::max(first, 0);
  last = std::min(last, RowCount() - 1);
  if (first > last)
    return known;
  // Must come before the floor is worked out, as it also sets text_margin_.
  const TextWidths& widths = CurrentTextWidths();
  const int64_t floor = int64_t{std::max(known - text_margin_, 0)} * 64;
  const int64_t text = WidestText(first, last, widths, floor);
  return std::max(known, TextWidths::Pixels(text) + text_margin_);
}

// Starts from 0, so the widest width can shrink. No row is left waiting, so the timer has nothing
// more to do.
void UniformListView::MeasureEveryRow() {
  widest_ = MeasureWidest(0, RowCount() - 1, 0);
  unmeasured_ = RowCount();
  measure_step_.stop();
}

void UniformListView::MeasureAgain() {
  widest_ = 0;
  unmeasured_ = 0;
  MeasureWaitingRows(kMeasuredAtOnce);
}

// A single boundary parts measured rows from waiting ones, so an insertion in the middle makes the
// rows after it wait again too: with 1000 rows measured, one inserted at 400 sets unmeasured_ to
// 400.
void UniformListView::MeasureNewRows(int first) {
  unmeasured_ = std::min(unmeasured_, first);
  MeasureWaitingRows(kMeasuredAtOnce);
}

// Rows before unmeasured_ are counted in widest_, the others wait. With 10 rows, unmeasured_ at 4
// and `most` 3, rows 4 to 6 are measured and unmeasured_ becomes 7. An empty list gives last -1,
// measures nothing and stops the timer.
void UniformListView::MeasureWaitingRows(int most) {
  const int rows = RowCount();
  unmeasured_ = std::min(unmeasured_, rows);
  const int last = std::min(rows - 1, unmeasured_ + most - 1);
  widest_ = MeasureWidest(unmeasured_, last, widest_);
  unmeasured_ = last + 1;
  if (unmeasured_ >= rows) {
    measure_step_.stop();
    return;
  }
  // While rows keep arriving the steps are spaced out, leaving the GUI thread time to take the
  // rows in.
  const bool flooding =
      since_rows_arrived_.isValid() && since_rows_arrived_.elapsed() < kFloodStepGapMs;
  // During a flood a running timer is left alone: starting it again at each insertion would put
  // the step off for as long as rows arrive.
  if (!measure_step_.isActive() || !flooding)
    measure_step_.start(flooding ? kFloodStepGapMs : 0);
}

void UniformListView::MeasureStep() {
  const QSize old_size = RowSize();
  MeasureWaitingRows(kMeasuredPerStep);
  // A step that finds no wider row leaves the size as it was and costs no repaint.
  if (RowSize() != old_size) {
    updateGeometries();
    viewport()->update();
  }
}

// The widest row may be among those removed or changed, which only a full measurement can tell. A
// list longer than kRemeasuredRows keeps its old width, which may then be more than its rows need.
void UniformListView::MeasureWidthsAfterLoss() {
  if (RowCount() <= kRemeasuredRows)
    MeasureEveryRow();
}

// The rect may lie outside the viewport; scrollTo relies on that to tell which way to scroll.
// Indexes that are not rows of this view give a null rect.
QRect UniformListView::visualRect(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
      index.column() != 0 || index.row() >= RowCount() || row_height_ <= 0)
    return {};
  return RowRect(index.row());
}

void UniformListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  if (index.parent() != rootIndex() || index.column() != 0)
    return;
  const QRect rect = visualRect(index);
  if (!rect.isValid())
    return;
  const QRect area = viewport()->rect();
  if (hint == EnsureVisible && area.contains(rect)) {
    viewport()->update(rect);
    return;
  }
  if (hint == EnsureVisible && rect.top() < area.top())
    hint = PositionAtTop;
  else if (hint == EnsureVisible && rect.bottom() > area.bottom())
    hint = PositionAtBottom;
  const int row = index.row();
  // The rows that fit above and with it, it included.
  const int fitting = std::min(row + 1, std::max(1, RowsPerPage()));
  QScrollBar& bar = *verticalScrollBar();
  switch (hint) {
    case PositionAtTop:
      bar.setValue(row);
      break;
    case PositionAtBottom:
      bar.setValue(row - fitting + 1);
      break;
    case PositionAtCenter:
      bar.setValue(row - fitting / 2);
      break;
    // Reached when the row is in view by its height and cut only sideways: the rows stay where
    // they are.
    case EnsureVisible:
      break;
  }
}

QModelIndex UniformListView::indexAt(const QPoint& point) const {
  const int height = row_height_;
  const int y = point.y() + verticalOffset();
  if (height <= 0 || y < 0 || y / height >= RowCount())
    return {};
  const int row = y / height;
  if (!RowRect(row).contains(point))
    return {};
  return RowIndex(row);
}

// The height comes first because the base class updates the geometries, which are worked out from
// it.
void UniformListView::doItemsLayout() {
  MeasureRowHeight();
  QAbstractItemView::doItemsLayout();
}

void UniformListView::reset() {
  QAbstractItemView::reset();
  MeasureRowHeight();
  MeasureAgain();
  updateGeometries();
  // Comes last, so a reader that asks back finds the heights, widths and scroll ranges of the new
  // rows.
  NotifyModelReset(*this);
}

QModelIndex UniformListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
  const int rows = RowCount();
  const QModelIndex current = currentIndex();
  // Nothing lies beside a row: the sideways keys read along the rows, as a tree view's do.
  if (action == MoveLeft || action == MoveRight) {
    horizontalScrollBar()->triggerAction(action == MoveLeft ? QAbstractSlider::SliderSingleStepSub
                                                            : QAbstractSlider::SliderSingleStepAdd);
    // Returning the current index unchanged keeps the selection where it is while the view
    // scrolls.
    return current;
  }
  // With no current row, any of the remaining keys, End included, goes to the first row.
  if (!current.isValid())
    return rows > 0 ? RowIndex(0) : QModelIndex();
  const int row = current.row();
  const int last = rows - 1;
  const int height = row_height_;
  const bool page_fits_a_row = height < viewport()->height();
  switch (action) {
    case MoveUp:
    case MovePrevious:
      return RowIndex(std::max(row - 1, 0));
    case MoveDown:
    case MoveNext:
      return RowIndex(std::min(row + 1, last));
    case MovePageUp:
      if (!page_fits_a_row)
        return RowIndex(std::max(row - 1, 0));
      // The row that, at the top of the viewport, leaves the current one at its bottom.
      return RowIndex(std::max(row + 1 - RowsPerPage(), 0));
    // The counterpart of page up: with 10 rows to a page and row 30 current it gives row 39, the
    // last in view when row 30 is at the top.
    case MovePageDown:
      if (!page_fits_a_row)
        return RowIndex(std::min(row + 1, last));
      return RowIndex(std::min(row + RowsPerPage() - 1, last));
    case MoveHome:
      return RowIndex(0);
    case MoveEnd:
      return RowIndex(last);
    case MoveLeft:
    case MoveRight:
      break;  // scrolled above
  }
  return current;
}

int UniformListView::horizontalOffset() const {
  return horizontalScrollBar()->value();
}

int UniformListView::verticalOffset() const {
  return verticalScrollBar()->value() * row_height_;
}

bool UniformListView::isIndexHidden(const QModelIndex&) const {
  return false;
}

void UniformListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
  if (!selectionModel())
    return;
  // A rect runs from where a selection started to where the mouse is; each end picks its row.
  const auto row_at = [this](QPoint point) {
    // A rect of one pixel touches at most one row. Only its height counts, so a point beside the
    // rows still picks one.
    const auto [first, last] = RowsIn(QRect(point, QSize(1, 1)));
    return first <= last ? RowIndex(first) : QModelIndex();
  };
  const auto enabled = [this](const QModelIndex& index) {
    return index.isValid() && (model()->flags(index) & Qt::ItemIsEnabled);
  };
  QItemSelection selection;
  const QModelIndex from = row_at(rect.topLeft());
  const QModelIndex to = row_at(rect.bottomRight());
  // If either end misses the rows or falls on a disabled one, the selection stays empty and is
  // still passed on: with a command that clears, a click below the last row deselects.
  if (enabled(from) && enabled(to)) {
    selection.select(RowIndex(std::min(from.row(), to.row())),
                     RowIndex(std::max(from.row(), to.row())));
  }
  selectionModel()->select(selection, command);
}

QRegion UniformListView::visualRegionForSelection(const QItemSelection& selection) const {
  QRegion region;
  const QRect area = viewport()->rect();
  for (const QItemSelectionRange& range : selection) {
    if (!range.isValid() || range.parent() != rootIndex() || range.left() > 0 || range.right() < 0)
      continue;
    // The rows of a range lie directly under each other, so its first and last rows give the whole
    // rect, however many are between.
    const QRect rect(RowRect(range.top()).topLeft(), RowRect(range.bottom()).bottomRight());
    if (area.intersects(rect))
      region += rect;
  }
  return region;
}

void UniformListView::initViewItemOption(QStyleOptionViewItem* option) const {
  QAbstractItemView::initViewItemOption(option);
  if (!iconSize().isValid()) {
    const int icon = style()->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, this);
    option->decorationSize = QSize(icon, icon);
  }
  option->showDecorationSelected =
      style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, this);
  option->decorationPosition = QStyleOptionViewItem::Left;
  // Rows are laid out as wide as their measured text, which a pair that kerning widens may
  // pass by a pixel: such a row shows whole into its margin rather than cut short with "…".
  option->textElideMode = Qt::ElideNone;
}

// The cached table has to go before MeasureAgain, which would otherwise get the old font's widths
// and margin from CurrentTextWidths.
void UniformListView::changeEvent(QEvent* event) {
  QAbstractItemView::changeEvent(event);
  if (event->type() != QEvent::FontChange && event->type() != QEvent::StyleChange)
    return;
  // Rows are drawn in another font or style: every row has another width.
  text_widths_.reset();
  MeasureRowHeight();
  MeasureAgain();
  updateGeometries();
  viewport()->update();
}

void UniformListView::paintEvent(QPaintEvent* event) {
  const auto [first, last] = RowsIn(event->rect());
  if (first > last)
    return;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  QPainter painter(viewport());
  const QModelIndex current = currentIndex();
  const QItemSelectionModel* selections = selectionModel();
  const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
  const QStyle::State state = option.state;
  const bool enabled = state.testFlag(QStyle::State_Enabled);
  for (int row = first; row <= last; ++row) {
    const QModelIndex index = RowIndex(row);
    option.rect = RowRect(row);
    // One option serves all the rows, so each starts from the view's own state, or the flags of
    // the row before would stay on.
    option.state = state;
    if (selections && selections->isSelected(index))
      option.state |= QStyle::State_Selected;
    // In a disabled view the rows keep the state and colours the view gave them. In an enabled one
    // each row's own flag sets both, either way, since the palette is carried over from the row
    // before.
    if (enabled) {
      const bool row_enabled = model()->flags(index).testFlag(Qt::ItemIsEnabled);
      option.state.setFlag(QStyle::State_Enabled, row_enabled);
      option.palette.setCurrentColorGroup(row_enabled ? QPalette::Normal : QPalette::Disabled);
    }
    if (focus && current == index) {
      option.state |= QStyle::State_HasFocus;
      if (this->state() == EditingState)
        option.state |= QStyle::State_Editing;
    }
    option.state.setFlag(QStyle::State_MouseOver, index == hover_);
    itemDelegateForIndex(index)->paint(&painter, option, index);
  }
}

// The base class moves the current row, and the selection with it. When the key leads to the row
// that is already current, such as Up on row 0, nothing moves, and a current row that was not
// selected would stay so; it is selected here. Keys with modifiers are left to the base class.
void UniformListView::keyPressEvent(QKeyEvent* event) {
  QAbstractItemView::keyPressEvent(event);
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      break;
    default:
      return;
  }
  if (event->modifiers() != Qt::NoModifier || selectionMode() != SingleSelection)
    return;
  const QModelIndex current = currentIndex();
  QItemSelectionModel* selections = selectionModel();
  if (current.isValid() && selections != nullptr && !selections->hasSelection())
    selections->select(current, QItemSelectionModel::ClearAndSelect);
}

void UniformListView::wheelEvent(QWheelEvent* event) {
  // A wheel turned more up or down than sideways scrolls the rows, any other the columns.
  const QPoint delta = event->angleDelta();
  QScrollBar* bar =
      std::abs(delta.y()) > std::abs(delta.x()) ? verticalScrollBar() : horizontalScrollBar();
  // The bar gets the same event object, so whether it accepts the event is what the sender sees.
  QCoreApplication::sendEvent(bar, event);
}

bool UniformListView::viewportEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
      hover_ = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint());
      break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
      hover_ = QPersistentModelIndex();
      break;
    case QEvent::ToolTip:
      ShowCutRow(*static_cast<QHelpEvent*>(event));
      // Returns without the base class, which would have the delegate show a tip of its own.
      return true;
    default:
      break;
  }
  return QAbstractItemView::viewportEvent(event);
}

std::optional<QString> UniformListView::CutRowText(const QModelIndex& index) const {
  QAbstractItemDelegate* delegate = itemDelegateForIndex(index);
  if (!delegate)
    return std::nullopt;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  // Where the text itself runs, without the margins either side of it.
  const int needed = delegate->sizeHint(option, index).width();
  // The margin is split between both sides. With a margin of 7, a needed width of 207 and no
  // sideways scroll, the text runs from 3 to 203: a viewport of 205 shows it whole though the row
  // is wider, and no text is returned.
  const int left = RowRect(index.row()).left() + text_margin_ / 2;
  const int right = RowRect(index.row()).left() + needed - (text_margin_ - text_margin_ / 2);
  if (left >= 0 && right <= viewport()->width())
    return std::nullopt;
  return index.data(Qt::DisplayRole).toString();
}

void UniformListView::ShowCutRow(const QHelpEvent& help) {
  const QModelIndex index = indexAt(help.pos());
  const std::optional<QString> text = index.isValid() ? CutRowText(index) : std::nullopt;
  if (!text || text->isEmpty()) {
    // Takes away the tip of a row the mouse was on before.
    QToolTip::hideText();
    return;
  }
  // As rich text, escaped, so that a row is never taken for markup: on one line when it fits well
  // on the screen, else wrapped at its blanks.
  const QScreen* screen = viewport()->screen();
  const bool one_line = !screen || QFontMetrics(QToolTip::font()).horizontalAdvance(*text) <=
                                       screen->availableGeometry().width() * 2 / 3;
  // Both values keep runs of blanks as they are in the row, which HTML would otherwise join into
  // one.
  const QString tip = QStringLiteral("<p style=\"white-space:%1\">")
                          .arg(one_line ? QStringLiteral("pre") : QStringLiteral("pre-wrap")) +
                      text->toHtmlEscaped() + QStringLiteral("</p>");
  // The row's rect ties the tip to it: Qt hides the tip when the mouse leaves that rect.
  QToolTip::showText(help.globalPos(), tip, viewport(), visualRect(index));
}

void UniformListView::scrollContentsBy(int dx, int dy) {
  // The vertical bar counts rows.
  QAbstractItemView::scrollContentsBy(dx, dy * row_height_);
}

void UniformListView::updateGeometries() {
  QScrollBar& across = *horizontalScrollBar();
  QScrollBar& down = *verticalScrollBar();
  const int rows = RowCount();
  across.setSingleStep(SidewaysStep());
  // Ranges of 0 leave nothing to scroll.
  if (geometry().isEmpty() || rows <= 0 || row_height_ <= 0) {
    across.setRange(0, 0);
    down.setRange(0, 0);
  } else {
    const QSize contents(widest_, rows * row_height_);
    const QSize shown = viewport()->size();
    across.setPageStep(shown.width());
    // With both bars shown as needed, a bar the contents need only because the other one takes
    // room stays away, or the two would show and hide each other for ever.
    const bool both_as_needed = horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
                                verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded;
    // The viewport's size if neither bar were shown, so the answers below don't depend on which
    // bars show now.
    const QSize most = maximumViewportSize();
    const bool down_wanted = contents.height() > most.height();
    // With 400 pixels at most and a vertical bar of 15, contents 395 wide need the horizontal bar
    // only if the vertical one is wanted, as 385 are left then.
    const bool across_wanted = contents.width() > most.width() - (down_wanted ? down.width() : 0);
    if (both_as_needed && !across_wanted)
      across.setRange(0, 0);
    else
      across.setRange(0, contents.width() - shown.width());
    // When the rows all fit, a page of rows + 1 makes the maximum -1, which Qt raises to 0.
    // Otherwise 50 rows at 10 to a page scroll from 0 to 40, and the last position shows rows 40
    // to 49.
    const int page = contents.height() <= shown.height() ? rows + 1 : RowsPerPage();
    down.setSingleStep(1);
    down.setPageStep(page);
    down.setRange(0, rows - page);
  }
  // Last, because the base class places the view's child widgets, such as open editors, by the
  // scroll values set above.
  QAbstractItemView::updateGeometries();
}

// Rows above `first` have not moved, so if the size is unchanged only the part from that row down
// is repainted, and nothing if it lies below the viewport. The geometries come first, as a new
// range can move the bar and with it RowRect.
void UniformListView::RowsChangedFrom(int first, QSize old_size) {
  updateGeometries();
  if (RowSize() != old_size) {
    viewport()->update();
    return;
  }
  QRect dirty = viewport()->rect();
  dirty.setTop(std::max(RowRect(first).top(), 0));
  if (!dirty.isEmpty())
    viewport()->update(dirty);
}

void UniformListView::rowsInserted(const QModelIndex& parent, int start, int end) {
  QAbstractItemView::rowsInserted(parent, start, end);
  if (parent == rootIndex()) {
    const QSize old_size = RowSize();
    MeasureRowHeight();
    // Started before the measuring, which reads it to tell whether rows are flooding in.
    since_rows_arrived_.start();
    MeasureNewRows(start);
    RowsChangedFrom(start, old_size);
    NotifyRowsInserted(*this, start, end);
  }
}

void UniformListView::RowsRemoved(const QModelIndex& parent, int start, int end) {
  if (parent == rootIndex()) {
    const QSize old_size = RowSize();
    MeasureRowHeight();
    // With unmeasured_ at 100, removing rows 10 to 19 gives 90. Removing rows 90 to 119, across
    // the boundary, would give 70, so `start` holds it at 90: the rows before that are still
    // measured.
    if (start < unmeasured_)
      unmeasured_ = std::max(start, unmeasured_ - (end - start + 1));  // they moved up
    MeasureWidthsAfterLoss();
    RowsChangedFrom(start, old_size);
    NotifyRowsRemoved(*this, start, end);
  }
}

void UniformListView::dataChanged(const QModelIndex& top_left, const QModelIndex& bottom_right,
                                  const QList<int>& roles) {
  if (top_left.parent() == rootIndex() && top_left.column() <= 0 && bottom_right.column() >= 0) {
    const QSize old_size = RowSize();
    // The last row is the one the height is taken from, so a change that doesn't reach it can't
    // alter the height.
    if (bottom_right.row() >= RowCount() - 1)
      MeasureRowHeight();
    // Rows still waiting are measured when their step comes.
    widest_ = MeasureWidest(top_left.row(), std::min(bottom_right.row(), unmeasured_ - 1), widest_);
    MeasureWidthsAfterLoss();
    if (RowSize() != old_size) {
      updateGeometries();
      viewport()->update();
    }
  }
  // Called after the measuring, so the base class updates the changed rows with their new size.
  QAbstractItemView::dataChanged(top_left, bottom_right, roles);
}

void UniformListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QAbstractItemView::currentChanged(current, previous);
  NotifyCurrentRow(*this, current);
}

void UniformListView::selectionChanged(const QItemSelection& selected,
                                       const QItemSelection& deselected) {
  QAbstractItemView::selectionChanged(selected, deselected);
  if (selected.isEmpty() && deselected.isEmpty())
    return;
  // The first row of the first newly selected range, or -1 when rows were only deselected.
  NotifySelection(*this, selected.isEmpty() ? -1 : selected.first().top());
}

}  // namespace orvandel
