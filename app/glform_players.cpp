// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Choosing, creating, saving, renaming and removing players; opening and closing the roster file.

#include "app/glform.h"
#include "roster/playername.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <new>

namespace {

const QString RosterFileName = QStringLiteral("sav");

/// The selected entry of the player list, or -1 when none is.
int selectedEntry(const QListView *list)
{
    const QModelIndex current = list->currentIndex();
    return current.isValid() && list->selectionModel()->isSelected(current) ? current.row() : -1;
}

} // namespace

void TGlForm::connectRoster()
{
    // The list box shows the roster's own list; nothing is copied into it.
    QAbstractItemModel *players = m_game->roster().players();
    InitBox->setModel(players);
    connect(players, &QAbstractItemModel::rowsRemoved, InitBox, [this] {
        // The list moves the current entry on to the next one by itself; a second click would then
        // remove that player too, without anyone having chosen it.
        InitBox->setCurrentIndex(QModelIndex());
    });
}

void TGlForm::openRoster()
{
    // Told once though nothing failed: a journal dropped at start-up, changes made without one.
    m_game->roster().setNoticeHandler([this](const QString &text) { m_platform.dialogs->showError(withFullStop(text)); });
    m_game->open(RosterFileName);
    InitPanel->show();
    try {
        m_game->roster().list();
    } catch (const std::bad_alloc &) {
        // The roster has let its entries go, so that the box telling the player has memory to be built with.
        throw GameError(QStringLiteral("There is not enough memory to list the players of the roster file %1")
                            .arg(RosterFileName));
    }
}

void TGlForm::closeRoster()
{
    m_game->close();
}

void TGlForm::InitnewBtnClick(QObject *)
{
    NamePanel->show();
    InitEdit->setFocus();
}

void TGlForm::InitOKBtnClick(QObject *)
{
    switch (m_game->newPlayer(InitEdit->text())) {
    case Game::NewPlayer::NameTaken:
        m_platform.dialogs->showMessage(QStringLiteral("This name already exists!!"));
        return;
    case Game::NewPlayer::Unholdable:
        m_platform.dialogs->showMessage(playername::cannotHoldText(InitEdit->text()));
        return;
    case Game::NewPlayer::Created:
        break;
    }
    InitabortButton->hide();
    InitEdit->clear();
    NamePanel->hide();
    InitPanel->hide();
    GetBitBtn->show();
    Einstellungen();
}

void TGlForm::InitloadBtnClick(QObject *)
{
    if (!m_game->load(selectedEntry(InitBox)))
        return;
    InitabortButton->hide();
    InitPanel->hide();
    GetBitBtn->show();
    Einstellungen();
}

void TGlForm::InitclearBtnClick(QObject *)
{
    m_game->remove(selectedEntry(InitBox));
}

void TGlForm::InitChangeBtnClick(QObject *)
{
    switch (m_game->beginRename(selectedEntry(InitBox))) {
    case Game::RenameStart::NoPlayers:
        m_platform.dialogs->showMessage(QStringLiteral("not possible"));
        return;
    case Game::RenameStart::NoneChosen:
        return;
    case Game::RenameStart::Begun:
        break;
    }
    NamePanel->show();
    InitNewLabel->hide();
    InitChangeLabel->show();
    InitOkBtn->hide();
    ChangeOkBtn->show();
    InitEdit->setText(m_game->renameName());
    InitEdit->setFocus();
    InitBox->setEnabled(false);
    InitclearBtn->setEnabled(false);
    InitChangeBtn->setEnabled(false);
}

void TGlForm::ChangeOkBtnClick(QObject *)
{
    switch (m_game->rename(selectedEntry(InitBox), InitEdit->text())) {
    case Game::Rename::NoneChosen:
        return;
    case Game::Rename::NameTaken:
        m_platform.dialogs->showMessage(QStringLiteral("This name already exists !!"));
        return;
    case Game::Rename::Unholdable:
        m_platform.dialogs->showMessage(playername::cannotHoldText(InitEdit->text()));
        return;
    case Game::Rename::Done:
        break;
    }
    InitBox->setEnabled(true);
    InitclearBtn->setEnabled(true);
    InitChangeBtn->setEnabled(true);
    InitOkBtn->show();
    ChangeOkBtn->hide();
    InitNewLabel->show();
    InitChangeLabel->hide();
    NamePanel->hide();
}

void TGlForm::InitabortButtonClick(QObject *)
{
    InitabortButton->hide();
    InitPanel->hide();
}

void TGlForm::InitquitButtonClick(QObject *)
{
    InitPanel->hide();
    EndePanel->show();
    GetBitBtn->hide();
}

void TGlForm::LoadBtnClick(QObject *)
{
    InitPanel->show();
    InitabortButton->show();
}

void TGlForm::SaveBtnClick(QObject *)
{
    m_game->save();
    m_platform.dialogs->showMessage(QStringLiteral("saved"));
}
