// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/glform.h"

#include "app/accessibility.h"
#include "app/controls.h"
#include "app/keyboard.h"
#include "app/messageboxes.h"
#include "app/pictures.h"
#include "app/windowstates.h"
#include "core/errors.h"
#include "machine/ticker.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>

TGlForm::TGlForm(const Platform &platform, QWidget *parent)
    : QMainWindow(parent), m_sound(platform.sound, *platform.clock), MediaPlayer1(m_sound.player()), m_platform(platform)
{
    setObjectName(QStringLiteral("GlForm"));
    setPalette(gamePalette());
    setWindowTitle(QStringLiteral("Zandavo 3.0"));
    setWindowIcon(pictures::windowIcon(QStringLiteral(":/pictures/glform.png")));
    QFont font(installedFamily(QStringLiteral("System")));
    font.setPixelSize(13);
    setFont(font);

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    QPalette pal = client->palette();
    pal.setColor(QPalette::Window, Qt::white);
    client->setPalette(pal);
    client->setAutoFillBackground(true);
    setCentralWidget(client);

    Info1 = menuBar()->addMenu(QStringLiteral("&File"));
    Info1->setPalette(gamePalette()); // a window of its own, which inherits nothing
    Info1->setObjectName(QStringLiteral("Info1"));
    Info2 = Info1->addAction(QStringLiteral("Info"));
    Info2->setObjectName(QStringLiteral("Info2"));

    // The machine's tickers come from the platform (real or a test's), children of the window by
    // the game's timer names; the machine receives their ticks, the window never sees one.
    if (!platform.timers)
        qFatal("TGlForm: the platform has no timers");
    Ticker *reel = platform.timers->make(QStringLiteral("Timer1"), 100, this);
    Ticker *progress = platform.timers->make(QStringLiteral("Hilftimer"), 1000, this);
    Ticker *readOut = platform.timers->make(QStringLiteral("HilfTimer2"), 100, this);

    m_game = new Game(*reel, *progress, *readOut, *platform.clock, *this, this);
    // An error that left a tick is shown like one that left a click.
    connect(&m_game->machine(), &Machine::tickFailed, this, [this](std::exception_ptr error) { guard([&] { std::rethrow_exception(error); }); });

    buildControls();
    // Shows where keyboard play is, or goes on from the helper fields that hold the focus unseen.
    new keyboard::FocusRing(client, {HilfEdit, ErhalterEdit});
    m_announcer = new accessibility::Announcer(client);
    connectHandlers();
    connectRoster();
    connectMachine();
    connect(m_game, &Game::chequeAnswered, this, &TGlForm::chequeAnswered);

    // Restored, the window lies at 44, 131 with an outer size of 1036 x 780; it is shown maximised.
    controls::placeByFrame(this, QRect(44, 131, 1036, 780));
    // Every control lies in the top-left 611 x 425 pixels of the client area: never smaller, so all stay in reach.
    client->setMinimumSize(611, 425);
    // Minimised from maximised, it comes back maximised, on Wayland too.
    windowstates::keepOverMinimise(this);
    qApp->installEventFilter(this);
}

TGlForm::~TGlForm()
{
    qApp->removeEventFilter(this);
}

QWidget *TGlForm::FindComponent(const QString &name) const
{
    return m_controls.value(name.toLower());
}

void TGlForm::connectHandlers()
{
    Gameov2Btn->setToolTip(QStringLiteral("certainly!"));
    Gameov1Btn->setToolTip(QStringLiteral("you must be kidding?"));
    OkgetButton->setToolTip(QStringLiteral("you can't play with the chosen money any longer"));

    connect(Info2, &QAction::triggered, this, [this] { guard([&] { Info2Click(Info2); }); });
    for (int k = 1; k <= 3; ++k) {
        onClick(startButton(k), &TGlForm::staButtonClick);
        onClick(stopButton(k), &TGlForm::stoButtonClick);
    }
    onClick(SpiBitBtn, &TGlForm::SpiBitBtnClick);
    onClick(SetzOkBtn, &TGlForm::SetzOkBtnClick);
    onClick(BitBtn2, &TGlForm::BitBtn2Click);
    onClick(Gameov2Btn, &TGlForm::Gameov2BtnClick);
    onClick(Gameov1Btn, &TGlForm::Gameov1BtnClick);
    onClick(InitnewBtn, &TGlForm::InitnewBtnClick);
    onClick(InitOkBtn, &TGlForm::InitOKBtnClick);
    onClick(InitloadBtn, &TGlForm::InitloadBtnClick);
    onClick(InitclearBtn, &TGlForm::InitclearBtnClick);
    onClick(InitChangeBtn, &TGlForm::InitChangeBtnClick);
    onClick(ChangeOkBtn, &TGlForm::ChangeOkBtnClick);
    onClick(InitabortButton, &TGlForm::InitabortButtonClick);
    onClick(InitquitButton, &TGlForm::InitquitButtonClick);
    onClick(LoadBtn, &TGlForm::LoadBtnClick);
    onClick(SaveBtn, &TGlForm::SaveBtnClick);
    onClick(RekBitBtn, &TGlForm::RekBitBtnClick);
    onClick(BitBtn3, &TGlForm::BitBtn3Click);
    onClick(BitBtn1, &TGlForm::BitBtn1Click);
    onClick(TschueButton, &TGlForm::TschueButtonClick);
    onClick(GetBitBtn, &TGlForm::GetBitBtnClick);
    onClick(OkgetButton, &TGlForm::OkgetButtonClick);
    onClick(abortgetButton, &TGlForm::abortgetButtonClick);
}

void TGlForm::onClick(QPushButton *button, void (TGlForm::*handler)(QObject *))
{
    connect(button, &QPushButton::clicked, this, [this, button, handler] { guard([&] { (this->*handler)(button); }); });
}

void TGlForm::guard(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const GameError &error) {
        m_platform.dialogs->showError(withFullStop(error.message()));
    } catch (const std::exception &error) {
        m_platform.dialogs->showError(withFullStop(QString::fromLocal8Bit(error.what())));
    }
}

void TGlForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Start-up runs once, when the window is first shown; restoring from the task bar is no new show.
    if (!m_startedUp) {
        m_startedUp = true;
        guard([&] { FormShow(this); });
    }
}

void TGlForm::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    // Minimising is not hiding, nor is mapping the window anew to bring it back (Wayland).
    if (!event->spontaneous() && !isMinimized() && !windowstates::isBeingMappedAgain(this))
        guard([&] { FormHide(this); });
}

void TGlForm::FormShow(QObject *)
{
    ErhalterEdit->setText(RecipientName);
    getPanel->hide();
    openRoster();
    Einstellungen();
}

void TGlForm::FormHide(QObject *)
{
    closeRoster();
}

void TGlForm::Info2Click(QObject *)
{
    QWidget *form = m_infoForm.get();
    if (!form)
        return;
    form->show();
    form->raise();
    form->activateWindow();
}

bool TGlForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Shortcut) {
        // An access key does not click a control that a panel covers ("&quit?" under the player
        // selection or the stake panel).
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this && !qobject_cast<QMenuBar *>(widget) && !keyboard::isSeen(widget))
            return true;
    } else if (event->type() == QEvent::KeyPress) {
        // The menu bar, given the keys by Alt or F10, keeps its own: Escape leaves it, Q quits nothing.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this && widget == QApplication::focusWidget() && !qobject_cast<QMenuBar *>(widget))
            return handleKey(static_cast<QKeyEvent *>(event));
    } else if (event->type() == QEvent::FocusOut) {
        // A control hidden or disabled while it has the focus leaves the focus to the window itself,
        // not to the next control in the tab order: after a click on "start" or a stake's "OK" the
        // next Enter or space must not click whatever button comes next, such as "Get dollars".
        auto *widget = qobject_cast<QWidget *>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool moved = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                           || reason == Qt::OtherFocusReason;
        if (moved && widget && widget != this && widget->window() == this && isVisible()
            && (!widget->isVisible() || !widget->isEnabled()))
            setFocus(Qt::OtherFocusReason);
    } else if (event->type() == QEvent::Show && watched == EndePanel) {
        // However the game is left ("&quit?", the champion's OK, the player selection's "quit"), the
        // goodbye panel takes the focus onto its one button.
        focusInto(EndePanel, QStringLiteral("goodbye"), TschueButton);
    } else if (event->type() == QEvent::FocusIn && watched == HilfEdit) {
        // It holds the focus at rest where nobody sees it: kept from the edit, which would otherwise
        // blink its caret twice a second for as long as the game idles. Keys still reach it.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TGlForm::focusNextPrevChild(bool next)
{
    // A control going away (hidden, or disabled while it has the focus) leaves the focus to the
    // window itself, without passing it through the next control: a screen reader would announce
    // that control ("Get dollars" after a stop click) though the focus does not stay there.
    QWidget *focus = QApplication::focusWidget();
    if (focus && focus != this && (!focus->isVisible() || !focus->isEnabled())) {
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    keyboard::focusNextSeen(this, next);
    return true;
}

QString TGlForm::sentences(const QStringList &lines)
{
    // A line that ends in its own punctuation ("three equals!!!") needs no full stop after it.
    QString text;
    for (const QString &line : lines) {
        if (!text.isEmpty())
            text += text.back().isLetterOrNumber() || text.back() == QLatin1Char('"') ? QStringLiteral(". ") : QStringLiteral(" ");
        text += line;
    }
    return text;
}

void TGlForm::focusInto(QWidget *panel, const QString &says, QWidget *button)
{
    panel->setAccessibleName(says);
    if (button->isVisible() && button->isEnabled())
        button->setFocus(Qt::OtherFocusReason);
}

bool TGlForm::handleKey(QKeyEvent *key)
{
    QWidget *focus = QApplication::focusWidget();
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (auto *button = qobject_cast<QPushButton *>(focus)) {
            button->click();
            return true;
        }
        // The first default button from the bottom of the stacking order that could take the focus.
        for (QPushButton *button : {SetzOkBtn, BitBtn2, BitBtn3}) {
            if (button->isVisible() && button->isEnabled()) {
                button->click();
                return true;
            }
        }
        return true;
    }
    case Qt::Key_Escape:
        return true;
    case Qt::Key_Q: {
        // Q alone clicks "&quit?" while the focus is on a control that takes no typing.
        const bool typing = qobject_cast<QLineEdit *>(focus) || qobject_cast<QAbstractItemView *>(focus);
        if (typing || (key->modifiers() & ~Qt::ShiftModifier) != Qt::NoModifier)
            return false;
        if (keyboard::isSeen(BitBtn1) && BitBtn1->isEnabled())
            BitBtn1->click();
        return true;
    }
    default:
        return false;
    }
}
