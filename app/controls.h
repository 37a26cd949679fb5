// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The window's controls are described by tables of rows (name, kind, parent, place, size, text, look)
// and built from them, so the tables read like the layout they produce.

#include "app/glformui.h"

#include <QColor>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QRect>
#include <QString>
#include <span>
#include <string_view>
#include <type_traits>

class QWidget;

namespace controls {

enum class Kind {
    Label,       ///< text drawn on the parent; sized to its text unless a size is given
    Edit,        ///< single-line field
    Button,
    OkButton,    ///< "OK" with the green check mark; a default button
    DoorButton,  ///< a button with the door glyph beside its caption
    Panel,       ///< raised one-pixel bevel, button face unless coloured
    GroupBox,    ///< captioned, flat frame
    ListBox,
    ProgressBar,
    Image,       ///< a picture shown unscaled from its top-left corner
};

enum Flag : unsigned {
    None = 0,
    Hidden = 1u << 0,      ///< not visible when created
    ReadOnly = 1u << 1,
    Borderless = 1u << 2,  ///< an edit without any border
    ArrowCursor = 1u << 3, ///< a button that keeps the arrow cursor instead of the cross-hair
    NoBevel = 1u << 4,     ///< a panel without bevel
    BorderLine = 1u << 5,  ///< a panel with a one-line border round its bevel
    Stretch = 1u << 6,     ///< a picture stretched to the control's size
    Bold = 1u << 8,
    Italic = 1u << 9,
    Underline = 1u << 10,
};

/// Colours as 0xAARRGGBB; 0 means "the parent's" (or the control's usual colour).
using Rgb = quint32;
constexpr Rgb Black = 0xff000000, White = 0xffffffff, Blue = 0xff0000ff, Red = 0xffff0000,
              Lime = 0xff00ff00, Silver = 0xffc0c0c0, Fuchsia = 0xffff00ff, Purple = 0xff800080,
              Yellow = 0xffffff00, Green = 0xff008000, ButtonFace = 0xfff0f0f0,
              InactiveCaptionText = 0xffd4d0c8;

/// The classes the rows create (Kind) and the classes a Ui member may hold.
enum class Type { None, Label, LineEdit, PushButton, Frame, GroupBox, ListView, ProgressBar };

/// The class that a row of a kind creates.
constexpr Type creates(Kind kind)
{
    switch (kind) {
    case Kind::Label:
    case Kind::Image: return Type::Label;
    case Kind::Edit: return Type::LineEdit;
    case Kind::Button:
    case Kind::OkButton:
    case Kind::DoorButton: return Type::PushButton;
    case Kind::Panel: return Type::Frame;
    case Kind::GroupBox: return Type::GroupBox;
    case Kind::ListBox: return Type::ListView;
    case Kind::ProgressBar: return Type::ProgressBar;
    }
    return Type::None;
}

template <typename T> constexpr Type typeOf()
{
    if constexpr (std::is_same_v<T, QLabel>) return Type::Label;
    else if constexpr (std::is_same_v<T, QLineEdit>) return Type::LineEdit;
    else if constexpr (std::is_same_v<T, QPushButton>) return Type::PushButton;
    else if constexpr (std::is_same_v<T, QFrame>) return Type::Frame;
    else if constexpr (std::is_same_v<T, QGroupBox>) return Type::GroupBox;
    else if constexpr (std::is_same_v<T, QListView>) return Type::ListView;
    else if constexpr (std::is_same_v<T, QProgressBar>) return Type::ProgressBar;
    else static_assert(std::is_same_v<T, void>, "no row kind creates this class");
}

/// A row's control name and, for a control the window's code uses, the Ui member that holds it.
struct Name {
    const char *text;
    void (*bind)(Ui &, QWidget *) = nullptr;
    Type type = Type::None;
    /// Whether bind is set, for the tables' checks: comparing a function's address is no constant
    /// expression for the compiler under the sanitizers.
    bool binds = false;

    constexpr Name(const char *name) : text(name) {}
    constexpr Name(const char *name, void (*binder)(Ui &, QWidget *), Type held)
        : text(name), bind(binder), type(held), binds(true)
    {
    }
};

template <typename M> struct MemberPointee;
template <typename T> struct MemberPointee<T *Ui::*> { using Type = T; };

/// Stores a created control in its Ui member. The tables' checks below make the cast sure; should
/// it fail all the same, the program stops here, in every build, rather than crash later.
template <auto Member> void assign(Ui &ui, QWidget *control)
{
    using T = typename MemberPointee<decltype(Member)>::Type;
    auto *typed = qobject_cast<T *>(control);
    if (!typed)
        qFatal("control %s is no %s", qPrintable(control->objectName()), T::staticMetaObject.className());
    ui.*Member = typed;
}

template <auto Member> constexpr Name bound(const char *name)
{
    return Name(name, &assign<Member>, typeOf<typename MemberPointee<decltype(Member)>::Type>());
}

/// A row of a control held in the Ui member of the same name: UI(PunkteEdit).
#define UI(member) ::controls::bound<&Ui::member>(#member)

struct Row {
    Name name;
    Kind kind;
    const char *parent; ///< nullptr: the window's client area
    int x, y, w, h;     ///< w and h 0: sized to the content
    const char *text;   ///< UTF-8; a picture's resource path for an image
    const char *font = nullptr; ///< family; nullptr: the parent's font
    int px = 0;                 ///< character height in pixels
    unsigned flags = None;
    Rgb colour = 0;     ///< text colour
    Rgb background = 0;
};

/// Creates the rows' controls under root in table order, which is also their stacking order from
/// the bottom, and adds them to byName under their names in lower case, for look-up ignoring case.
/// A row's parent is looked up there too.
void build(QWidget *root, std::span<const Row> rows, QHash<QString, QWidget *> &byName);
/// The same, storing each control whose row names a Ui member in that member of ui.
void build(QWidget *root, std::span<const Row> rows, QHash<QString, QWidget *> &byName, Ui &ui);

/// Checks of a window's tables, made when they are compiled (static_assert), so that a table that
/// would build a wrong window does not build at all.
namespace check {

constexpr bool sameName(const char *a, const char *b)
{
    return a && b && std::string_view(a) == std::string_view(b);
}

/// Every control's name occurs once, ignoring nothing: the look-up by name finds the one meant.
template <typename... Tables> constexpr bool namesUnique(const Tables &...tables)
{
    const std::span<const Row> all[] = {std::span<const Row>(tables)...};
    for (size_t t = 0; t < sizeof...(Tables); ++t) {
        for (size_t i = 0; i < all[t].size(); ++i) {
            for (size_t u = t; u < sizeof...(Tables); ++u) {
                for (size_t j = u == t ? i + 1 : 0; j < all[u].size(); ++j) {
                    if (sameName(all[t][i].name.text, all[u][j].name.text))
                        return false;
                }
            }
        }
    }
    return true;
}

/// Every row's parent is a row before it in the same table.
constexpr bool parentsBefore(std::span<const Row> rows)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].parent)
            continue;
        bool found = false;
        for (size_t j = 0; j < i && !found; ++j)
            found = sameName(rows[j].name.text, rows[i].parent);
        if (!found)
            return false;
    }
    return true;
}

/// Every row that fills a Ui member creates a control of the member's class.
constexpr bool typesFit(std::span<const Row> rows)
{
    for (const Row &row : rows) {
        if (row.name.binds && row.name.type != creates(row.kind))
            return false;
    }
    return true;
}

/// How many rows fill a Ui member.
constexpr int boundRows(std::span<const Row> rows)
{
    int n = 0;
    for (const Row &row : rows)
        n += row.name.binds;
    return n;
}

} // namespace check

/// Places a top-level window so that its frame, not its client area, lies at outer's place with
/// outer's size. The frame is guessed absent at first and corrected once the window system reports
/// the real one (after the window is shown, or restored when it was shown maximised); the window is
/// corrected again only should its frame change, so the player's own moves and sizes stay. Only
/// where programs place their windows (X11): on Wayland the window keeps the size asked for first.
void placeByFrame(QWidget *window, QRect outer);

/// Keeps a top-level window's frame, not its client area, centred over the frame of the window it is
/// shown over (windowstates::showOver), else on its screen's work area: placed when
/// shown, and again once the window has its final size and the window system reports the real
/// frame. The player's own moves stay.
void centreByFrame(QWidget *window);

/// A group box as the game draws it: filled with its colour, a single-line frame, the caption on it.
class FlatGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *) override;
};

/// A panel with an optional one-line border drawn round its bevel.
class Panel : public QFrame {
public:
    Panel(QWidget *parent, bool bevel, bool borderLine);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_borderLine;
};

} // namespace controls
