// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/messageboxes.h"

#include "app/accessibility.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QSpacerItem>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleFactory>

namespace {

/// A message box wide enough for its caption in a window manager's title bar, which also holds the
/// box's icon and buttons.
class GameBox : public QMessageBox {
public:
    GameBox(Icon icon, const QString &text) : QMessageBox(icon, QStringLiteral("Zandavo"), text)
    {
        setObjectName(QStringLiteral("GameBox"));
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
        GameBox box(QMessageBox::Critical, m_pendingErrors.takeFirst());
        box.exec();
    }
    m_showingError = false;
}

void MessageBoxes::showMessage(const QString &text)
{
    GameBox box(QMessageBox::NoIcon, text);
    box.exec();
}

void setUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("Zandavo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/program.png")));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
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
