// The all-time champion, and leaving the game.

#include "app/glform.h"
#include "machine/gametimer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void TGlForm::RekBitBtnClick(QObject *)
{
    pankonfig();
}

void TGlForm::pankonfig()
{
    if (balance() > champion.balance())
        neuerRekord();
    Mukke(Image1);
    RekordPan->show();
    NameEdit->setText(champion.name());
    GeldEdit->setText(QString::number(champion.balance()));
    SpieleEdit->setText(QString::number(champion.rounds()));
    DatumEdit->setText(champion.date());
}

void TGlForm::neuerRekord()
{
    // Filled in a copy: the champion in memory changes only once record 0 holds it, so a failed
    // write is tried again at the next check instead of leaving memory and file apart.
    RosterRecord record = champion;
    record.setName(state.playerName.left(RosterRecord::NameCapacity));
    record.setBalance(balance());
    record.setRounds(state.rounds);
    record.setDate(m_platform.clock->shortDateText());
    sav.seek(0);
    sav.write(record);
    sav.sync();
    champion = record;
}

void TGlForm::BitBtn3Click(QObject *)
{
    RekordPan->hide();
    if (state.quitAfterChampion) {
        EndePanel->show();
        GetBitBtn->hide();
    }
}

void TGlForm::BitBtn1Click(QObject *)
{
    if (balance() > champion.balance()) {
        state.quitAfterChampion = true;
        pankonfig();
    } else {
        EndePanel->show();
        GetBitBtn->hide();
    }
}

void TGlForm::TschueButtonClick(QObject *)
{
    Mukke(TschueButton);
    EndePanel->hide();
    close();
}
