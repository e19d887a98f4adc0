/*
 * Implements Drive1, Dir1, File1 and List1's view, and the path form they share.
 * normal_folder_path turns a drive-letter path into the canonical "X:\a\b" form that DirList and
 * FileList compare and store. DriveList keeps the chosen letter and emits changed only when it
 * differs. DirList lists the root, each ancestor and the current folder's subfolders, indented by
 * depth. FileList keeps the held names beside the shown texts and emits clicked_file when the user
 * selects a file. HitListView draws HitListModel rows through HitRowDelegate, which reuses a
 * picture and a size per look of a row.
 */
#include "list_controls.h"

#include "folder_listing.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include <cmath>
#include <initializer_list>

namespace search {

namespace {

// Custom roles sit past Qt::UserRole, clear of Qt's own roles. One holds the depth an entry is
// indented by, the other the full folder path it opens.
constexpr int depth_role = Qt::UserRole + 1;
constexpr int path_role = Qt::UserRole + 2;

// Indents each entry of the directory list by its depth below the drive's root.
class DepthDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem indented = option;
        indented.rect.adjust(indent(index), 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(indent(index), 0);
    }

private:
    // Eight pixels per level: a subfolder at depth 2 is drawn 16 pixels right. sizeHint widens by
    // the same amount, so the text is not clipped.
    static int indent(const QModelIndex &index) { return 8 * index.data(depth_role).toInt(); }
};

QString drive_root(QChar letter)
{
    // For example, 'C' gives "C:\".
    return QString(letter) + QStringLiteral(":\\");
}

}  // namespace

std::optional<QString> normal_folder_path(const QString &path)
{
    // Only an ASCII letter followed by a colon is accepted. A UNC path, a relative name or a
    // non-ASCII letter gives nullopt.
    if (path.size() < 2 || path[1] != u':' || !path[0].isLetter() || path[0].unicode() > 0x7F)
        return std::nullopt;
    QStringList names;
    // Empty parts are skipped, which collapses doubled and trailing backslashes. The rest is read
    // from the root even without a leading backslash: "c:a\\b\" becomes "C:\a\b".
    for (const QString &name : path.mid(2).split(u'\\', Qt::SkipEmptyParts)) {
        if (name == u".")
            continue;
        // ".." above the root is dropped: "C:\..\x" gives "C:\x". "C:\a\.\b\..\d" gives "C:\a\d".
        if (name == u"..") {
            if (!names.isEmpty())
                names.removeLast();
            continue;
        }
        names.append(name);
    }
    // Only the bare root keeps a trailing backslash: "C:\" but "C:\a", never "C:\a\".
    return drive_root(path[0].toUpper()) + names.join(u'\\');
}

// ---- Drive1 ----

DriveList::DriveList(const DriveMap &drives, QChar current, QWidget *parent)
    : QComboBox(parent), m_drive(current.toUpper())
{
    // Each item shows the lower-case letter and a colon. Its data is the letter as drives gives
    // it, which set_drive and restore_drive look up upper-cased.
    for (QChar letter : drives.letters())
        addItem(QString(letter.toLower()) + u':', QVariant::fromValue(letter));
    // The constructor emits no changed. It also connects only afterwards, so this first move
    // reaches no pick.
    restore_drive(m_drive);
    // Every way the user picks a drive (the list, arrow keys, the wheel) moves the index.
    connect(this, &QComboBox::currentIndexChanged, this, &DriveList::pick);
}

void DriveList::set_drive(QChar letter)
{
    letter = letter.toUpper();
    const int index = findData(QVariant::fromValue(letter));
    // A letter with no item is ignored, leaving the drive and the combo as they were.
    if (index < 0)
        return;
    const bool changes = letter != m_drive;
    // The drive is taken before the combo moves, so the index change it reports back
    // (pick) finds nothing new.
    m_drive = letter;
    setCurrentIndex(index);
    if (changes)
        emit changed();
}

void DriveList::restore_drive(QChar letter)
{
    letter = letter.toUpper();
    const int index = findData(QVariant::fromValue(letter));
    if (index < 0)
        return;
    // The letter is stored first. The index change then reaches pick and set_drive, which find it
    // equal to m_drive and emit nothing, so restoring stays silent.
    m_drive = letter;
    setCurrentIndex(index);
}

void DriveList::pick(int index)
{
    set_drive(itemData(index).value<QChar>());
}

// ---- Dir1 ----

DirList::DirList(const DriveMap &drives, const QString &start, QWidget *parent)
    : QListWidget(parent), m_drives(&drives), m_path(normal_folder_path(start).value_or(start))
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new DepthDelegate(this));
    refill();
}

bool DirList::set_path(const QString &path)
{
    const std::optional<QString> normal = normal_folder_path(path);
    // A path that does not normalize, or names no existing folder, leaves the list untouched and
    // returns false.
    if (!normal || !folder_exists(*m_drives, *normal))
        return false;
    const bool moved = *normal != m_path;
    m_path = *normal;
    // The list is refilled even for the same path, which picks up subfolders made or removed
    // since. changed is emitted only when the path differs.
    refill();
    if (moved)
        emit changed();
    return true;
}

void DirList::refill()
{
    clear();
    const QIcon open_icon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const auto add = [this](const QString &text, const QString &path, int depth, const QIcon &icon) {
        auto *item = new QListWidgetItem(icon, text, this);
        item->setData(depth_role, depth);
        item->setData(path_role, path);
    };

    // The root, each ancestor, then the folder itself: all drawn as open folders.
    const QString root = m_path.left(3);
    add(QString(root[0].toLower()) + QStringLiteral(":\\"), root, 0, open_icon);
    const QStringList names = m_path.mid(3).split(u'\\', Qt::SkipEmptyParts);
    QString walked = root;
    for (int i = 0; i < names.size(); ++i) {
        // For "C:\a\b", this adds "c:\" (C:\, depth 0), "a" (C:\a, depth 1) and "b" (C:\a\b, depth
        // 2). Subfolders then follow at depth 3, under the prefix "C:\a\b\".
        walked = i == 0 ? root + names[i] : walked + u'\\' + names[i];
        add(shown_name(names[i]), walked, i + 1, open_icon);
    }
    // The current folder is the last ancestor entry. It is selected after its subfolders are added
    // below it.
    const int current = count() - 1;
    // The root already ends in a backslash, so only a deeper folder gets one added.
    const QString prefix = names.isEmpty() ? root : m_path + u'\\';
    const QStringList subfolders = list_subfolders(*m_drives, m_path);
    // Made only for a folder that has subfolders: each icon reads its images' headers.
    const QIcon closed_icon = subfolders.isEmpty() ? QIcon() : style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (const QString &sub : subfolders)
        add(shown_name(sub), prefix + sub, int(names.size()) + 1, closed_icon);
    setCurrentRow(current);
}

void DirList::open_row(int row)
{
    if (const QListWidgetItem *entry = item(row))
        set_path(entry->data(path_role).toString());
}

void DirList::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return and Enter open the current row and are not passed on to the list.
        open_row(currentRow());
        return;
    }
    QListWidget::keyPressEvent(event);
}

void DirList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Opened here rather than from the view's signal: opening refills the list (and
    // may let events run), so nothing of the old entries is touched afterwards.
    if (event->button() != Qt::LeftButton)
        return;
    // Only a double click on an entry opens it; one on empty space does nothing.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        open_row(index.row());
}

// ---- File1 ----

FileList::FileList(const DriveMap &drives, const QString &start, QWidget *parent,
                   const QString &pattern)
    : QListWidget(parent), m_drives(&drives), m_path(normal_folder_path(start).value_or(start)),
      m_pattern(pattern)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every file row has one height, so the view does not measure each row.
    setUniformItemSizes(true);
    refill({});
}

void FileList::set_pattern(const QString &pattern)
{
    m_pattern = pattern;
    refill({});
}

bool FileList::set_path(const QString &path)
{
    const std::optional<QString> normal = normal_folder_path(path);
    if (!normal || !folder_exists(*m_drives, *normal))
        return false;
    // The selection is kept only when staying in the same folder; a new folder starts with nothing
    // selected.
    const QString keep = *normal == m_path ? selected_name() : QString();
    m_path = *normal;
    refill(keep);
    return true;
}

void FileList::refresh()
{
    refill(selected_name());
}

void FileList::refill(const QString &keep)
{
    clear();
    m_names.clear();
    QStringList shown;
    // m_names runs parallel to the rows: row i shows shown[i], and name_at(i) gives m_names[i],
    // the held name a search or a jump opens.
    const QList<ListedName> listed = listed_files(*m_drives, m_path, m_pattern);
    m_names.reserve(listed.size());
    shown.reserve(listed.size());
    for (const ListedName &name : listed) {
        m_names.append(name.name);
        shown.append(name.shown);
    }
    addItems(shown);
    if (keep.isEmpty())
        return;
    const qsizetype found = m_names.indexOf(keep);
    // The kept name is selected again only if it is still listed; otherwise nothing is selected.
    if (found >= 0)
        setCurrentRow(int(found));
}

QString FileList::name_at(qsizetype row) const
{
    if (row < 0 || row >= count())
        return {};
    return m_names.value(row);
}

QString FileList::selected_name() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    // The held name, not the item's shown text, is returned.
    return selected.isEmpty() ? QString() : m_names.value(row(selected.first()));
}

int FileList::selected_row() const
{
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void FileList::set_selected(int row)
{
    if (row < 0 || row >= count())
        return;
    setCurrentRow(row);
    // A programmatic selection reports itself as a user click would.
    emit clicked_file();
}

void FileList::mousePressEvent(QMouseEvent *event)
{
    // Other buttons are swallowed: they neither select nor signal.
    if (event->button() != Qt::LeftButton)
        return;
    QListWidget::mousePressEvent(event);
    // A press on empty space reaches the base class but emits nothing.
    if (itemAt(event->position().toPoint()))
        emit clicked_file();
}

void FileList::mouseMoveEvent(QMouseEvent *event)
{
    const int before = currentRow();
    QListWidget::mouseMoveEvent(event);
    // Dragging with the button held reports each new row as a click.
    if (currentRow() != before && currentRow() >= 0)
        emit clicked_file();
}

void FileList::keyPressEvent(QKeyEvent *event)
{
    // A key selects a file when it moves the selection or selects the current row
    // (Space on the first file, which Tab makes current without selecting it).
    const auto selected_row = [this] {
        const QList<QListWidgetItem *> selected = selectedItems();
        return selected.isEmpty() ? -1 : row(selected.first());
    };
    const int before = selected_row();
    QListWidget::keyPressEvent(event);
    const int after = selected_row();
    // A key that clears the selection, or leaves it on the same row, emits nothing.
    if (after >= 0 && after != before)
        emit clicked_file();
}

// ---- List1 ----

namespace {

// A row's text and everything else of its option the style draws or measures it by (with
// `more`): rows of equal keys are drawn alike.
QString row_key(const QStyleOptionViewItem &row, const QString &font_key, std::initializer_list<qint64> more)
{
    // These are the option fields the style draws or measures a row by. The style's address is
    // among them, so a row drawn by another style gets another key.
    const qint64 facts[] = {
        row.rect.width(), row.rect.height(), qint64(row.state), qint64(row.features), qint64(row.palette.cacheKey()),
        qint64(row.palette.currentColorGroup()), qint64(row.displayAlignment), qint64(row.textElideMode),
        qint64(row.direction), qint64(row.viewItemPosition), qint64(row.showDecorationSelected),
        qint64(row.decorationSize.width()), qint64(row.decorationSize.height()),
        qint64(reinterpret_cast<quintptr>(row.widget ? row.widget->style() : nullptr)),
    };
    QString key = font_key;
    // A zero character separates the font key from the raw facts that follow.
    key += QChar(0);
    // Each 8-byte qint64 becomes four QChars of its raw bytes. The key is compared, never read as
    // text.
    key += QStringView(reinterpret_cast<const QChar *>(facts), qsizetype(sizeof facts) / qsizetype(sizeof(QChar)));
    for (const qint64 fact : more)
        key += QStringView(reinterpret_cast<const QChar *>(&fact), qsizetype(sizeof fact) / qsizetype(sizeof(QChar)));
    // The text comes last, so rows differing only in text still get different keys.
    key += row.text;
    return key;
}

}  // namespace

void HitRowDelegate::forget()
{
    m_rows.clear();
    m_sized.clear();
    // Dropping the font key too makes the next paint or sizeHint read the font again.
    m_font_key.clear();
}

const QString &HitRowDelegate::font_key(const QFont &font) const
{
    // font.key() is built again only when the font differs from the one last keyed.
    if (m_font_key.isEmpty() || font != m_keyed_font) {
        m_keyed_font = font;
        m_font_key = font.key();
    }
    return m_font_key;
}

QSize HitRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    // Without a widget there is no style to ask. A row with its own size hint is measured the
    // usual way.
    if (!row.widget || index.data(Qt::SizeHintRole).isValid())
        return QStyledItemDelegate::sizeHint(option, index);
    const QString key = row_key(row, font_key(row.font), {});
    // Only the last key and its size are kept: a row with the same text and look gets the size
    // without measuring.
    if (key != m_sized) {
        m_size = row.widget->style()->sizeFromContents(QStyle::CT_ItemViewItem, &row, QSize(), row.widget);
        m_sized = key;
    }
    return m_size;
}

void HitRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    const QWidget *widget = row.widget;
    QStyle *style = widget ? widget->style() : nullptr;
    // What lies under the row: the view's viewport, filled with its background. The
    // picture is drawn in the very format of the image the row is drawn on, so that the
    // style's blending gives the same pixels. The focused row is drawn as it is: its
    // focus frame is smoothed by where it lies, not only by its shape.
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget);
    const QWidget *under = area ? area->viewport() : nullptr;
    const QBrush ground = under ? under->palette().brush(under->backgroundRole()) : QBrush();
    QPaintEngine *engine = painter->paintEngine();
    QPaintDevice *target = engine ? engine->paintDevice() : nullptr;
    const QImage *image = target && target->devType() == QInternal::Image ? static_cast<QImage *>(target) : nullptr;
    const qreal ratio = image ? image->devicePixelRatio() : 0;
    const QTransform &place = painter->worldTransform();
    // A picture is used only when drawing it on a fill of the viewport's colour gives the same
    // pixels as drawing in place. That needs an opaque solid background that fills the viewport,
    // and an integer pixel ratio matching the target image's. It also needs translation by whole
    // pixels only, full opacity, no background brush of the row's own, a non-empty rect, no focus,
    // and no check box or icon.
    const bool plain = style && under && under->autoFillBackground() && ground.style() == Qt::SolidPattern
                    && ground.color().alpha() == 255 && ratio >= 1 && ratio == std::floor(ratio)
                    && painter->device()->devicePixelRatio() == ratio && place.type() <= QTransform::TxTranslate
                    && place.dx() == std::floor(place.dx()) && place.dy() == std::floor(place.dy())
                    && painter->opacity() == 1.0 && row.backgroundBrush.style() == Qt::NoBrush && !row.rect.isEmpty()
                    && !(row.state & QStyle::State_HasFocus)
                    && !(row.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration));
    // Every other row is drawn straight through the style each time.
    if (!plain) {
        style ? style->drawControl(QStyle::CE_ItemViewItem, &row, painter, widget)
              : QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The key also holds what the picture's pixels depend on besides the row: the ground colour,
    // the ratio, the image format, the render hints and the layout direction.
    const QString key = row_key(row, font_key(row.font), {qint64(ground.color().rgba()), qint64(ratio), qint64(image->format()),
                                      qint64(painter->renderHints()), qint64(painter->layoutDirection())});
    if (const QImage *kept = m_rows.object(key)) {
        painter->drawImage(row.rect.topLeft(), *kept);
        return;
    }
    // The picture is sized in device pixels: a 200×18 row at ratio 2 is 400×36.
    auto *picture = new QImage(row.rect.size() * int(ratio), image->format());
    picture->setDevicePixelRatio(ratio);
    picture->fill(ground.color());
    {
        QPainter own(picture);
        own.setFont(painter->font());
        own.setPen(painter->pen());
        own.setBrush(painter->brush());
        own.setRenderHints(painter->renderHints());
        own.setLayoutDirection(painter->layoutDirection());
        QStyleOptionViewItem at_origin = row;
        // The row is drawn at the picture's origin, and the picture is then placed at the row's
        // top left.
        at_origin.rect.moveTopLeft({0, 0});
        style->drawControl(QStyle::CE_ItemViewItem, &at_origin, &own, widget);
    }
    painter->drawImage(row.rect.topLeft(), *picture);
    // The cost is in KiB, at least 1. A 400×36 picture of 4-byte pixels is 57600 bytes, a cost of
    // 56.
    m_rows.insert(key, picture, std::max<qsizetype>(1, picture->sizeInBytes() / 1024));
}

HitListView::HitListView(QWidget *parent) : QListView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Millions of entries: one row height for all, and no per-row measuring.
    setUniformItemSizes(true);
    // Batched layout lays the rows out 4096 at a time, rather than all millions in one pass.
    setLayoutMode(QListView::Batched);
    setBatchSize(4096);
    setItemDelegate(new HitRowDelegate(this));
}

// Style, palette and font changes drop the kept pictures and size, since these hold the look they
// were made with.
void HitListView::changeEvent(QEvent *event)
{
    // The rows' pictures and size hold the look they were made with.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::FontChange) {
        // Another delegate may have been set, and only HitRowDelegate keeps anything to drop.
        if (auto *rows = dynamic_cast<HitRowDelegate *>(itemDelegate()))
            rows->forget();
    }
    QListView::changeEvent(event);
}

int HitListView::selected_row() const
{
    // Without a model there is no selection model, and so no selected row.
    if (!selectionModel())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void HitListView::mousePressEvent(QMouseEvent *event)
{
    // Other buttons are swallowed: they neither select nor signal.
    if (event->button() != Qt::LeftButton)
        return;
    QListView::mousePressEvent(event);
    if (indexAt(event->position().toPoint()).isValid())
        emit clicked_entry();
}

void HitListView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex before = currentIndex();
    QListView::mouseMoveEvent(event);
    // Dragging across rows reports each new row, as a click on it would.
    if (currentIndex() != before && currentIndex().isValid())
        emit clicked_entry();
}

void HitListView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex before = currentIndex();
    QListView::keyPressEvent(event);
    // A key reports only when it moved the current row and a row is selected.
    if (currentIndex() != before && selected_row() >= 0)
        emit clicked_entry();
}

}  // namespace search
