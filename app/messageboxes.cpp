// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/messageboxes.h"

#include "app/accessibility.h"
#include "app/controls.h"
#include "app/pictures.h"
#include "app/windowstates.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHash>
#include <QSpacerItem>
#include <QIcon>
#include <QIconEngine>
#include <QMessageBox>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

namespace {

/// One of the style's own icons, made only when first drawn or measured. The style reads its icons
/// from files whose format it does not name, for which Qt loads every image plug-in it has (SVG,
/// GIF, JPEG, ICO, with their libraries); the main window's menu bar asks for its overflow button's
/// icon as it is made, though that button shows only when the menu does not fit.
class DeferredStyleIcon final : public QIconEngine {
public:
    DeferredStyleIcon(QStyle *style, QStyle::StandardPixmap which) : m_style(style), m_which(which) {}

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size / scale, scale, mode, state);
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("DeferredStyleIcon"); }
    QIconEngine *clone() const override { return new DeferredStyleIcon(*this); }

private:
    const QIcon &icon()
    {
        if (!m_made && m_style) {
            m_icon = m_style->standardIcon(m_which);
            m_made = true;
        }
        return m_icon;
    }

    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    QIcon m_icon;
    bool m_made = false;
};

/// Fusion, drawing exactly as Fusion; only the overflow buttons' icons are made when first needed.
class GameStyle final : public QProxyStyle {
public:
    GameStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const override
    {
        if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton)
            return QIcon(new DeferredStyleIcon(baseStyle(), which));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

/// A message box wide enough for its caption in a window manager's title bar, which also holds the
/// box's icon and buttons.
class GameBox : public QMessageBox {
public:
    GameBox(Icon icon, const QString &text, QWidget *owner) : QMessageBox(icon, QStringLiteral("Zandavo"), text)
    {
        setObjectName(QStringLiteral("GameBox"));
        setPalette(gamePalette());
        // A plain "OK": the standard button would carry the desktop's icon and access key.
        QPushButton *ok = addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        ok->setIcon(QIcon());
        setDefaultButton(ok);
        setEscapeButton(ok);
        // The box sizes itself to its layout: a spacer across the layout keeps it wide enough.
        if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
            const QFontMetrics caption(QApplication::font("QMdiSubWindowTitleBar"));
            const int wide = caption.horizontalAdvance(windowTitle()) + TitleBarExtras;
            grid->addItem(new QSpacerItem(wide, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                          grid->columnCount());
        }
        // Centred on the screen as it finally stands, frame and all: the dialog's own placement
        // happens before the box has sized itself and before the window manager has framed it.
        controls::centreByFrame(this);
        // Over the game, for the window system only: a child of the game's window would be one of
        // its controls to everything that looks through them (the focus ring, look-ups by name).
        // Made last, so that it names the owner before the centring first looks at the box.
        windowstates::showOver(this, owner);
    }

private:
    /// The title bar's icon, its three buttons and their margins, generously.
    static constexpr int TitleBarExtras = 150;
};

} // namespace

void MessageBoxes::showError(const QString &text)
{
    m_pendingErrors << text;
    if (m_showingError)
        return;
    m_showingError = true;
    while (!m_pendingErrors.isEmpty()) {
        GameBox box(QMessageBox::Critical, m_pendingErrors.takeFirst(), m_owner);
        box.exec();
    }
    m_showingError = false;
}

void MessageBoxes::showMessage(const QString &text)
{
    GameBox box(QMessageBox::NoIcon, text, m_owner);
    box.exec();
}

QPalette gamePalette()
{
    // The light palette the game is drawn for (Qt's own, as on a desktop without a theme), whatever
    // the desktop's colour scheme: the windows fix their backgrounds, so their texts must not take a
    // dark theme's light colours. Each role in the active, disabled and inactive group.
    struct Role {
        QPalette::ColorRole role;
        QRgb active, disabled, inactive;
    };
    static constexpr Role Roles[] = {
        {QPalette::WindowText, 0xff000000, 0xffbebebe, 0xff000000},
        {QPalette::Button, 0xffefefef, 0xffefefef, 0xffefefef},
        {QPalette::Light, 0xffffffff, 0xffffffff, 0xffffffff},
        {QPalette::Midlight, 0xffcacaca, 0xffcacaca, 0xffcacaca},
        {QPalette::Dark, 0xff9f9f9f, 0xffbebebe, 0xff9f9f9f},
        {QPalette::Mid, 0xffb8b8b8, 0xffb8b8b8, 0xffb8b8b8},
        {QPalette::Text, 0xff000000, 0xffbebebe, 0xff000000},
        {QPalette::BrightText, 0xffffffff, 0xffffffff, 0xffffffff},
        {QPalette::ButtonText, 0xff000000, 0xffbebebe, 0xff000000},
        {QPalette::Base, 0xffffffff, 0xffefefef, 0xffffffff},
        {QPalette::Window, 0xffefefef, 0xffefefef, 0xffefefef},
        {QPalette::Shadow, 0xff767676, 0xffb1b1b1, 0xff767676},
        // Qt's is lighter (0x308cc6): white on it would reach only 3.7:1.
        {QPalette::Highlight, 0xff1f6aa5, 0xff919191, 0xff1f6aa5},
        {QPalette::HighlightedText, 0xffffffff, 0xffffffff, 0xffffffff},
        {QPalette::Link, 0xff0000ff, 0xff0000ff, 0xff0000ff},
        {QPalette::LinkVisited, 0xffff00ff, 0xffff00ff, 0xffff00ff},
        {QPalette::AlternateBase, 0xfff7f7f7, 0xfff7f7f7, 0xfff7f7f7},
        {QPalette::ToolTipBase, 0xffffffdc, 0xffffffdc, 0xffffffdc},
        {QPalette::ToolTipText, 0xff000000, 0xff000000, 0xff000000},
        {QPalette::PlaceholderText, 0x80000000, 0x80000000, 0x80000000},
    };
    static_assert(std::size(Roles) == QPalette::NColorRoles - 1, "every colour role but NoRole");
    QPalette fixed;
    for (const Role &r : Roles) {
        fixed.setColor(QPalette::Active, r.role, QColor::fromRgba(r.active));
        fixed.setColor(QPalette::Disabled, r.role, QColor::fromRgba(r.disabled));
        fixed.setColor(QPalette::Inactive, r.role, QColor::fromRgba(r.inactive));
    }
    return fixed;
}

void setUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("Zandavo"));
    QApplication::setWindowIcon(pictures::windowIcon(QStringLiteral(":/pictures/program.png")));
    // One style and one palette on every desktop: a theme's own would change how the game looks.
    QApplication::setStyle(new GameStyle);
    QApplication::setPalette(gamePalette());
    accessibility::install();
    // The fonts the windows name, and what stands in for them where they are missing.
    QFont::insertSubstitutions(QStringLiteral("System"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Fixedsys"), {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono")});
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"), {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("Viner Hand ITC"), {QStringLiteral("URW Chancery L"), QStringLiteral("Z003"), QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("Arioso"), {QStringLiteral("Z003"), QStringLiteral("URW Chancery L"), QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("Symbol"), {QStringLiteral("Standard Symbols PS"), QStringLiteral("DejaVu Sans")});
}

QString installedFamily(const QString &named)
{
    static QHash<QString, QString> asked; // the windows name a handful of fonts
    if (const auto it = asked.constFind(named); it != asked.cend())
        return *it;
    // Qt lists a family made by more than one foundry with its foundry: "Z003 [urw]".
    static const QStringList installed = QFontDatabase::families();
    const auto listed = [](const QString &family) -> QString {
        for (const QString &entry : installed) {
            if (entry.compare(family, Qt::CaseInsensitive) == 0
                || (entry.startsWith(family + QLatin1String(" ["), Qt::CaseInsensitive) && entry.endsWith(u']')))
                return entry;
        }
        return {};
    };
    QString family = listed(named);
    const QStringList standIns = QFont::substitutes(named);
    for (auto it = standIns.cbegin(); family.isEmpty() && it != standIns.cend(); ++it)
        family = listed(*it);
    if (family.isEmpty())
        family = named;
    asked.insert(named, family);
    return family;
}
