// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/controls.h"

#include "app/messageboxes.h"
#include "app/pictures.h"
#include "app/windowstates.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWindow>

#include <array>
#include <string_view>
#include <vector>

namespace controls {

namespace {

QIcon glyph(const char *normal, const char *disabled)
{
    return pictures::glyph(QString::fromLatin1(normal), QString::fromLatin1(disabled));
}

QIcon doorGlyph()
{
    // One 32 x 16 bitmap holds the door and its greyed copy.
    return pictures::glyph(QStringLiteral(":/pictures/door.png"), QRect(0, 0, 16, 16), QRect(16, 0, 16, 16));
}

QFont fontOf(const Row &row)
{
    QFont font(installedFamily(QString::fromLatin1(row.font)));
    font.setPixelSize(row.px);
    font.setBold(row.flags & Bold);
    font.setItalic(row.flags & Italic);
    font.setUnderline(row.flags & Underline);
    return font;
}

/// Sizes a control whose row gives it no size to its content, at the row's place.
void place(QWidget *w, const Row &row)
{
    if (row.w > 0 && row.h > 0)
        w->setGeometry(row.x, row.y, row.w, row.h);
    else {
        w->adjustSize();
        w->move(row.x, row.y);
    }
}

/// Gives a control that cannot be seen when its window first appears its row's font (and the size
/// that font gives it) once it can be. Each font the game asks for costs a font match and a font
/// engine, and the panels shown later name fonts and faces the first frame does not use: made at
/// start, they delayed the first frame and stayed in memory unseen.
/// A control hidden at first (or in a hidden panel) gets its font when first shown. A control under
/// a cover, a panel shown over its whole place, gets it when the cover is hidden, or when it is
/// shown with the cover already hidden (before the window first appeared).
class FontWhenSeen final : public QObject {
public:
    FontWhenSeen(QWidget *w, const Row &row, QWidget *cover = nullptr)
        : QObject(w), m_control(w), m_row(row), m_cover(cover)
    {
        w->installEventFilter(this);
        if (cover)
            cover->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (seen(watched, event)) {
            m_control->removeEventFilter(this);
            if (m_cover)
                m_cover->removeEventFilter(this);
            m_control->setFont(fontOf(m_row));
            place(m_control, m_row);
            deleteLater();
        }
        return false;
    }

private:
    bool seen(QObject *watched, QEvent *event) const
    {
        const bool shown = watched == m_control && event->type() == QEvent::Show;
        if (!m_cover)
            return shown;
        const bool uncovered = watched == m_cover && event->type() == QEvent::Hide;
        return (shown || uncovered) && m_cover->isHidden(); // hidden itself, not merely with its window
    }

    QWidget *m_control; // this filter's parent
    const Row &m_row;   // the tables are static
    QPointer<QWidget> m_cover;
};

/// The panel that lies over the whole place of rows[at] when the window first appears: a later row
/// of the same parent (drawn above it), a panel (panels fill their background) not hidden at first.
const Row *coverOf(std::span<const Row> rows, std::size_t at)
{
    const Row &row = rows[at];
    if ((row.flags & Hidden) || row.w <= 0 || row.h <= 0)
        return nullptr;
    const std::string_view parent = row.parent ? row.parent : "";
    const QRect place(row.x, row.y, row.w, row.h);
    for (std::size_t i = at + 1; i < rows.size(); ++i) {
        const Row &above = rows[i];
        if (above.kind == Kind::Panel && !(above.flags & Hidden)
            && std::string_view(above.parent ? above.parent : "") == parent
            && QRect(above.x, above.y, above.w, above.h).contains(place))
            return &above;
    }
    return nullptr;
}

/// Whether w stays hidden when its window is shown: it or a parent of it was hidden on purpose.
bool hiddenAtFirst(const QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden))
            return true;
    }
    return false;
}

/// Colours and, unless deferFont, the font of a row.
void applyLook(QWidget *w, const Row &row, bool deferFont)
{
    if (row.font && !deferFont)
        w->setFont(fontOf(row));
    if (row.colour || row.background) {
        QPalette pal = w->palette();
        if (row.colour) {
            // Enabled only: a disabled control's caption is grey whatever its colour when enabled.
            for (auto group : {QPalette::Active, QPalette::Inactive}) {
                for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                    pal.setColor(group, role, QColor::fromRgba(row.colour));
            }
        }
        if (row.background) {
            pal.setColor(QPalette::Window, QColor::fromRgba(row.background));
            // A coloured panel is no field: the edits on it stay white unless their rows say otherwise.
            if (row.kind != Kind::Panel && row.kind != Kind::GroupBox)
                pal.setColor(QPalette::Base, QColor::fromRgba(row.background));
            w->setAutoFillBackground(true);
        }
        w->setPalette(pal);
    }
    if ((row.kind == Kind::Edit || row.kind == Kind::ListBox) && !row.background) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, Qt::white);
        w->setPalette(pal);
    }
}

/// Draws the classic sunken 3-D border of fields and list boxes (the modern styles draw a flat,
/// rounded frame); shared by every control that needs it.
QStyle *sunkenBorderStyle()
{
    static QStyle *style = [] {
        QStyle *s = QStyleFactory::create(QStringLiteral("Windows"));
        s->setParent(qApp);
        return s;
    }();
    return style;
}

/// Sizes every line of a list box to the widest one, so lines are drawn whole and clipped at the
/// list's edge, with the horizontal scroll bar reaching the end of the longest. The list keeps
/// uniform line sizes (a long roster is not measured by the view); widths come from a per-character
/// table, cheap enough for 100,000 lines, and are measured again only when the widest line may have
/// gone: a reset, a changed line, or the removal of a line as wide as the widest.
class WholeLineDelegate : public QStyledItemDelegate {
public:
    explicit WholeLineDelegate(QListView *list) : QStyledItemDelegate(list), m_list(list) {}

    /// Follows the lines of model, the one the list now shows.
    void watch(QAbstractItemModel *model)
    {
        for (const QMetaObject::Connection &c : std::as_const(m_connections))
            disconnect(c);
        m_connections = {
            connect(model, &QAbstractItemModel::rowsInserted, this,
                    [this](const QModelIndex &, int first, int last) {
                        for (int row = first; row <= last; ++row)
                            grow(lineWidth(m_list->model()->index(row, 0)));
                    }),
            connect(model, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex &from, const QModelIndex &to) {
                        for (int row = from.row(); row <= to.row(); ++row)
                            grow(lineWidth(m_list->model()->index(row, 0)));
                        m_dirty = true; // a shortened longest line lets the extent shrink
                        relayoutLater();
                    }),
            // Only a line as wide as the widest can take the extent with it.
            connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                    [this](const QModelIndex &, int first, int last) {
                        for (int row = first; row <= last && !m_dirty; ++row) {
                            if (lineWidth(m_list->model()->index(row, 0)) >= m_widest) {
                                m_dirty = true;
                                relayoutLater();
                            }
                        }
                    }),
            connect(model, &QAbstractItemModel::modelReset, this,
                    [this] {
                        m_dirty = true;
                        relayoutLater();
                    }),
        };
        m_dirty = true;
        relayoutLater();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (m_dirty) {
            m_dirty = false;
            m_widest = 0;
            const QAbstractItemModel *model = m_list->model();
            for (int row = 0, n = model->rowCount(); row < n; ++row)
                m_widest = std::max(m_widest, lineWidth(model->index(row, 0)));
        }
        size.setWidth(m_widest);
        return size;
    }

private:
    int lineWidth(const QModelIndex &index) const
    {
        if (m_list->font() != m_font) {
            m_advance.clear();
            m_latin1.fill(-1);
            m_font = m_list->font();
        }
        int width = 0;
        for (QChar c : index.data().toString())
            width += advance(c);
        // The item's own margins round the text, as the style lays it out.
        return width + 2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1) + 2;
    }

    int advance(QChar c) const
    {
        // Most names are Latin-1: a flat table spares the hash for them.
        if (c.unicode() < m_latin1.size()) {
            int &known = m_latin1[c.unicode()];
            if (known < 0)
                known = QFontMetrics(m_font).horizontalAdvance(c);
            return known;
        }
        auto it = m_advance.constFind(c.unicode());
        if (it == m_advance.cend())
            it = m_advance.insert(c.unicode(), QFontMetrics(m_font).horizontalAdvance(c));
        return *it;
    }

    void grow(int width)
    {
        if (width > m_widest && !m_dirty) {
            m_widest = width;
            relayoutLater();
        }
    }

    /// Many lines arrive at once at start-up: one layout afterwards is enough.
    void relayoutLater()
    {
        if (m_relayoutPending)
            return;
        m_relayoutPending = true;
        QTimer::singleShot(0, this, [this] {
            m_relayoutPending = false;
            emit sizeHintChanged(m_list->model()->index(0, 0));
        });
    }

    QListView *m_list;
    QList<QMetaObject::Connection> m_connections;
    mutable bool m_dirty = false;
    mutable int m_widest = 0;
    mutable std::array<int, 256> m_latin1 = filled(-1);
    mutable QHash<char16_t, int> m_advance;
    mutable QFont m_font;
    bool m_relayoutPending = false;

    static std::array<int, 256> filled(int value)
    {
        std::array<int, 256> a;
        a.fill(value);
        return a;
    }
};

/// A list box: a view of the list model it is given, each line drawn whole.
class ListBox : public QListView {
public:
    explicit ListBox(QWidget *parent) : QListView(parent), m_lines(new WholeLineDelegate(this))
    {
        setItemDelegate(m_lines);
    }
    void setModel(QAbstractItemModel *model) override
    {
        QListView::setModel(model);
        m_lines->watch(model);
    }

private:
    WholeLineDelegate *m_lines;
};

QWidget *create(const Row &row, QWidget *parent)
{
    const QString text = QString::fromUtf8(row.text ? row.text : "");
    switch (row.kind) {
    case Kind::Label: {
        auto *label = new QLabel(text, parent);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    case Kind::Edit: {
        auto *edit = new QLineEdit(text, parent);
        edit->setReadOnly(row.flags & ReadOnly);
        // Tab passes by what only shows a value; a click still selects it, a screen reader still reads it.
        if (row.flags & ReadOnly)
            edit->setFocusPolicy(Qt::ClickFocus);
        edit->setFrame(!(row.flags & Borderless));
        if (row.flags & Borderless)
            edit->setTextMargins(-2, 0, 0, 0);
        else
            edit->setStyle(sunkenBorderStyle());
        return edit;
    }
    case Kind::Button:
        return new QPushButton(text, parent);
    case Kind::OkButton: {
        auto *button = new QPushButton(glyph(":/pictures/check.png", ":/pictures/check_disabled.png"),
                                       QStringLiteral("OK"), parent);
        button->setDefault(true);
        // The standard OK button keeps the usual button text colours whatever its parent's colours.
        QPalette pal = button->palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            pal.setColor(group, QPalette::ButtonText, QApplication::palette().color(group, QPalette::ButtonText));
        button->setPalette(pal);
        return button;
    }
    case Kind::DoorButton: {
        auto *button = new QPushButton(doorGlyph(), text, parent);
        button->setIconSize(QSize(16, 16));
        return button;
    }
    case Kind::Panel:
        return new Panel(parent, !(row.flags & NoBevel), row.flags & BorderLine);
    case Kind::GroupBox:
        return new FlatGroupBox(text, parent);
    case Kind::ListBox: {
        auto *list = new ListBox(parent);
        // One line of one font each: the view need not measure every entry of a long roster.
        list->setUniformItemSizes(true);
        list->setStyle(sunkenBorderStyle());
        list->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        list->setLineWidth(2);
        list->setTextElideMode(Qt::ElideNone);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        return list;
    }
    case Kind::ProgressBar: {
        auto *bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        bar->setRange(1, 30);
        bar->setValue(1);
        return bar;
    }
    case Kind::Image: {
        auto *image = new pictures::Picture(text, parent);
        image->setScaledContents(row.flags & Stretch);
        return image;
    }
    }
    return nullptr;
}

} // namespace

namespace {

void buildRows(QWidget *root, std::span<const Row> rows, QHash<QString, QWidget *> &byName, Ui *ui)
{
    // The cover of each control under one, and of the controls in it; fonts wait for the cover
    // made later in the table.
    QHash<std::string_view, const Row *> coverByName;
    struct UnderCover {
        QWidget *control;
        const Row *row;
        const Row *cover;
    };
    std::vector<UnderCover> underCover;
    for (std::size_t at = 0; at < rows.size(); ++at) {
        const Row &row = rows[at];
        QWidget *parent = row.parent ? byName.value(QString::fromLatin1(row.parent).toLower()) : root;
        if (!parent)
            qFatal("control %s: no parent %s", row.name.text, row.parent);
        QWidget *w = create(row, parent);
        w->setObjectName(QString::fromLatin1(row.name.text));
        if (row.name.bind) {
            if (!ui)
                qFatal("control %s: no Ui to hold it", row.name.text);
            row.name.bind(*ui, w);
        }
        const Row *cover = coverOf(rows, at);
        if (!cover && row.parent)
            cover = coverByName.value(row.parent);
        if (cover)
            coverByName.insert(row.name.text, cover);
        // Hidden by its row, in a panel that is, or under a cover.
        const bool hidden = (row.flags & Hidden) || hiddenAtFirst(parent);
        const bool deferFont = row.font && (hidden || cover);
        applyLook(w, row, deferFont);
        if (row.kind == Kind::Panel && !row.background) {
            QPalette pal = w->palette();
            pal.setColor(QPalette::Window, QColor::fromRgba(ButtonFace));
            w->setPalette(pal);
            w->setAutoFillBackground(true);
        }
        if (auto *button = qobject_cast<QPushButton *>(w))
            button->setCursor(row.flags & ArrowCursor ? Qt::ArrowCursor : Qt::CrossCursor);
        if (deferFont && !(row.w > 0 && row.h > 0)) {
            // The place now, the size that depends on the font once it is there.
            w->move(row.x, row.y);
        } else {
            place(w, row);
        }
        if (deferFont && hidden)
            new FontWhenSeen(w, row);
        else if (deferFont)
            underCover.push_back({w, &row, cover});
        w->setVisible(!(row.flags & Hidden));
        byName.insert(w->objectName().toLower(), w);
    }
    for (const UnderCover &u : underCover)
        new FontWhenSeen(u.control, *u.row, byName.value(QString::fromLatin1(u.cover->name.text).toLower()));
}

} // namespace

void build(QWidget *root, std::span<const Row> rows, QHash<QString, QWidget *> &byName)
{
    buildRows(root, rows, byName, nullptr);
}

void build(QWidget *root, std::span<const Row> rows, QHash<QString, QWidget *> &byName, Ui &ui)
{
    buildRows(root, rows, byName, &ui);
}

namespace {

/// Keeps a top-level window's frame where a subclass wants it. The window manager puts its frame
/// round the window (or back round it, restored) a moment after the window is shown, without
/// telling the window: the watcher corrects at once, looks again shortly after, and again on each
/// move or resize, the subclass acting only when the frame has changed since its last correction.
/// A busy window manager can frame the window seconds later, keeping the window where it was, which
/// no move tells of: while the window shows without a frame it is looked at every quarter second,
/// for as long as a window manager on a loaded machine may take.
class FrameWatcher : public QObject {
public:
    explicit FrameWatcher(QWidget *window) : QObject(window), m_window(window)
    {
        m_unframed.setInterval(250);
        QObject::connect(&m_unframed, &QTimer::timeout, this, [this] {
            correct();
            if (!mayBeFramedLater() || m_unframedFor.hasExpired(UnframedLookMs))
                m_unframed.stop();
        });
    }

protected:
    /// Starts watching; alsoOnStateChange: a window restored from maximised or minimised is looked
    /// at again as when shown.
    void watch(bool alsoOnStateChange)
    {
        m_alsoOnStateChange = alsoOnStateChange;
        m_window->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::WindowStateChange:
            if (!m_alsoOnStateChange)
                break;
            [[fallthrough]];
        case QEvent::Show:
            shown();
            correct();
            for (int ms : {0, 50, 250, 1000})
                QTimer::singleShot(ms, this, [this] { correct(); });
            m_unframedFor.start();
            if (mayBeFramedLater())
                m_unframed.start();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            correct();
            break;
        default:
            break;
        }
        return false;
    }

    /// Called as the window is shown (or its state changes), before the first correction.
    virtual void shown() {}
    /// Places the window should its frame have changed since the last time.
    virtual void correct() = 0;

    QWidget *const m_window;

private:
    /// Whether the window is still to be looked at for a frame: shown, without one yet, and in its
    /// normal state, the only one that is placed by its frame (maximised, there is nothing to place,
    /// and the window stays quiet while it waits).
    bool mayBeFramedLater() const
    {
        return m_window->isVisible() && m_window->windowState() == Qt::WindowNoState
               && m_window->frameGeometry() == m_window->geometry();
    }

    /// Longer than the tests give a window manager to frame a window under load.
    static constexpr qint64 UnframedLookMs = 30000;
    bool m_alsoOnStateChange = false;
    QTimer m_unframed;
    QElapsedTimer m_unframedFor;
};

class FramePlacer : public FrameWatcher {
public:
    FramePlacer(QWidget *window, QRect outer) : FrameWatcher(window), m_outer(outer)
    {
        window->move(outer.topLeft());
        window->resize(outer.size());
        // On Wayland the compositor places windows and holds their size while it keeps them
        // maximised, minimised or full screen: a program that resizes its window then is ended.
        // The restored size above is only a wish there, and the frame is the program's own.
        if (windowstates::programPlacesWindows())
            watch(true);
    }

private:
    void correct() override
    {
        if (!m_window->isVisible() || m_window->windowState() != Qt::WindowNoState)
            return;
        const QRect frame = m_window->frameGeometry();
        const QRect client = m_window->geometry();
        const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                               frame.right() - client.right(), frame.bottom() - client.bottom());
        if (margins == m_applied)
            return;
        m_applied = margins;
        m_window->resize(m_outer.size().shrunkBy(margins));
        m_window->move(m_outer.topLeft());
    }

    QRect m_outer;
    QMargins m_applied;
};

// Kept for boxes shown over the game too: the box has no parent widget (windowstates::showOver), so
// Qt places it once, before QMessageBox sizes itself in its show event and before the window manager
// frames it. Measured on openbox under load (docs/reliability.md, 17 December): the frame came after
// the corrections at 0 to 1000 ms, and a move made while it came left the client, not the frame,
// centred. On Wayland a move is ignored and the compositor places the box.
class FrameCentrer : public FrameWatcher {
public:
    explicit FrameCentrer(QWidget *window) : FrameWatcher(window) { watch(false); }

private:
    // A dialog lays itself out and the window manager frames it only after it is shown: each
    // showing is centred afresh.
    void shown() override
    {
        m_applied = {};
        m_movesAgain = 0;
    }

    void correct() override
    {
        if (!m_window->isVisible() || m_window->windowState() != Qt::WindowNoState || !m_window->screen())
            return;
        const QRect frame = m_window->frameGeometry();
        QRect centred(QPoint(), frame.size());
        centred.moveCenter(area().center());
        if (frame == centred)
            return;
        // A move made while the frame was on its way can land the window, not its frame, on the
        // place: moved again, a few times, but never set against a window manager that insists.
        if (frame.size() == m_applied && ++m_movesAgain > MovesAgain)
            return;
        m_applied = frame.size();
        // Moving places the frame's corner.
        m_window->move(centred.topLeft());
    }

    /// Over the window the box is shown over (windowstates::showOver), else the screen's work area.
    QRect area() const
    {
        if (const QWindow *owner = windowstates::shownOver(m_window);
            owner && owner->isVisible() && !(owner->windowStates() & Qt::WindowMinimized))
            return owner->frameGeometry();
        return m_window->screen()->availableGeometry();
    }

    static constexpr int MovesAgain = 3;
    QSize m_applied;
    int m_movesAgain = 0;
};

} // namespace

void placeByFrame(QWidget *window, QRect outer)
{
    new FramePlacer(window, outer);
}

void centreByFrame(QWidget *window)
{
    new FrameCentrer(window);
}

void FlatGroupBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QFontMetrics fm(font());
    const int top = fm.height() / 2;
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(QRect(0, top, width() - 1, height() - top - 1));
    const QString caption = title();
    if (!caption.isEmpty()) {
        const QRect textRect(8, 0, fm.horizontalAdvance(caption) + 2, fm.height());
        p.fillRect(textRect, palette().color(QPalette::Window));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(textRect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
    }
}

Panel::Panel(QWidget *parent, bool bevel, bool borderLine) : QFrame(parent), m_borderLine(borderLine)
{
    if (bevel) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(1);
    }
    if (borderLine)
        setContentsMargins(1, 1, 1, 1);
}

void Panel::paintEvent(QPaintEvent *event)
{
    if (!m_borderLine) {
        QFrame::paintEvent(event);
        return;
    }
    QPainter p(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // The raised bevel inside the border line.
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(inner.topLeft(), inner.topRight());
    p.drawLine(inner.topLeft(), inner.bottomLeft());
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(inner.bottomLeft(), inner.bottomRight());
    p.drawLine(inner.topRight(), inner.bottomRight());
}

} // namespace controls
