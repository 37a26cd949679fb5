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
    champion.setName(state.playerName.left(RosterRecord::NameCapacity));
    champion.setBalance(balance());
    champion.setRounds(state.rounds);
    champion.setDate(m_platform.clock->shortDateText());
    sav.seek(0);
    sav.write(champion);
    sav.sync();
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
