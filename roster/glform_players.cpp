// Choosing, creating, saving, renaming and removing players; opening and closing the roster file.

#include "app/glform.h"
#include "roster/cp1252.h"
#include "roster/players.h"
#include "roster/savinit.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int NameLength = RosterRecord::NameCapacity;
const QString RosterFileName = QStringLiteral("sav");
const QString StartingBalance = QStringLiteral("250");

/// A typed name as the roster will hold it: one Windows-1252 character each, '?' for what it lacks.
/// Taken this way, the play state, the list line and the duplicate check agree with the file.
QString asStored(const QString &typed)
{
    return fromCp1252(toCp1252(typed));
}

/// The selected entry of the player list, or -1 when none is.
int selectedEntry(const QListWidget *list)
{
    const QListWidgetItem *item = list->currentItem();
    return item && item->isSelected() ? list->row(item) : -1;
}

} // namespace

void TGlForm::openRoster()
{
    // Told once though nothing failed: a journal dropped at start-up, changes made without one.
    sav.setNoticeHandler([this](const QString &text) { m_platform.dialogs->showError(withFullStop(text)); });
    champion = savInit(sav, RosterFileName, state.rounds);
    InitPanel->show();
    fillList(sav, playerBuffer, [this](const QString &line) { InitBox->addItem(line); });
}

void TGlForm::closeRoster()
{
    sav.close();
}

void TGlForm::InitnewBtnClick(QObject *)
{
    NamePanel->show();
    InitEdit->setFocus();
}

void TGlForm::InitOKBtnClick(QObject *)
{
    const QString typed = asStored(InitEdit->text());
    if (!typed.isEmpty() && players::nameTaken(sav, playerBuffer, InitBox->count(), typed)) {
        m_platform.dialogs->showMessage(QStringLiteral("This name already exists!!"));
        return;
    }
    state.playerName = typed.isEmpty() ? QStringLiteral("unknown") : typed.left(NameLength);
    PunkteEdit->setText(StartingBalance);
    InitabortButton->hide();
    InitEdit->clear();
    NamePanel->hide();
    InitPanel->hide();
    GetBitBtn->show();
    state.slot = -1;
    // A new player has played no rounds.
    state.rounds = 0;
    Einstellungen();
}

void TGlForm::InitloadBtnClick(QObject *)
{
    const int k = selectedEntry(InitBox);
    if (k < 0 || k + 1 >= sav.count())
        return;
    sav.seek(k + 1);
    sav.read(playerBuffer);
    state.slot = k;
    PunkteEdit->setText(QString::number(playerBuffer.balance()));
    state.playerName = playerBuffer.name();
    state.rounds = playerBuffer.rounds();
    InitabortButton->hide();
    InitPanel->hide();
    GetBitBtn->show();
    Einstellungen();
}

void TGlForm::InitclearBtnClick(QObject *)
{
    const int k = selectedEntry(InitBox);
    if (k < 0 || k + 1 >= sav.count())
        return;
    players::remove(sav, k);
    delete InitBox->takeItem(k);
    // The list moves the selection on to the next entry by itself; a second click would then
    // remove that player too, without anyone having chosen it.
    InitBox->setCurrentRow(-1);
    state.slot = players::slotAfterRemoval(state.slot, k);
}

void TGlForm::InitChangeBtnClick(QObject *)
{
    if (sav.count() < 2) {
        m_platform.dialogs->showMessage(QStringLiteral("not possible"));
        return;
    }
    const int k = selectedEntry(InitBox);
    if (k < 0)
        return;
    NamePanel->show();
    InitNewLabel->hide();
    InitChangeLabel->show();
    InitOkBtn->hide();
    ChangeOkBtn->show();
    sav.seek(k + 1);
    sav.read(renameBuffer);
    InitEdit->setText(renameBuffer.name());
    InitEdit->setFocus();
    InitBox->setEnabled(false);
    InitclearBtn->setEnabled(false);
    InitChangeBtn->setEnabled(false);
}

void TGlForm::ChangeOkBtnClick(QObject *)
{
    const int k = selectedEntry(InitBox);
    if (k < 0)
        return;
    const QString typed = asStored(InitEdit->text());
    if (players::nameTaken(sav, playerBuffer, InitBox->count(), typed)) {
        m_platform.dialogs->showMessage(QStringLiteral("This name already exists !!"));
        return;
    }
    renameBuffer.setName(typed.left(NameLength));
    InitBox->item(k)->setText(listLine(typed, QString::number(renameBuffer.balance())));
    sav.seek(k + 1);
    sav.write(renameBuffer);
    sav.sync();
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
    playerBuffer.setName(state.playerName.left(NameLength));
    playerBuffer.setBalance(balance());
    playerBuffer.setRounds(state.rounds);
    const QString line = listLine(state.playerName, PunkteEdit->text());
    if (state.slot >= 0) {
        sav.seek(state.slot + 1);
        sav.write(playerBuffer);
        InitBox->item(state.slot)->setText(line);
    } else {
        // Record 0 is the champion's place even when a short file does not hold it whole; an
        // append never lands there, so those bytes stay and list entry i still shows record i + 1.
        sav.seek(std::max<std::int64_t>(sav.count(), 1));
        sav.write(playerBuffer);
        InitBox->addItem(line);
        state.slot = int(sav.count() - 2);
    }
    // "saved" means on disk.
    sav.sync();
    m_platform.dialogs->showMessage(QStringLiteral("saved"));
}
