// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Taking money out of the balance, paid out as a printed cheque.

#include "core/errors.h"
#include "app/glform.h"
#include "app/printform.h"

#include <QLineEdit>

void TGlForm::GetBitBtnClick(QObject *)
{
    getPanel->show();
    getEdit->setFocus();
}

void TGlForm::OkgetButtonClick(QObject *)
{
    if (getEdit->text().isEmpty())
        getEdit->setText(QStringLiteral("0"));
    const qint32 amount = strToInt(getEdit->text());
    switch (m_machine->withdraw(amount)) {
    case withdrawal::Verdict::Impossible:
        m_platform.dialogs->showMessage(QStringLiteral("That`s really impossible!!!"));
        getEdit->setText(PunkteEdit->text());
        return;
    case withdrawal::Verdict::Staked:
        m_platform.dialogs->showMessage(QStringLiteral("You can´t withdraw money witch you have staked"));
        return;
    case withdrawal::Verdict::Allowed:
        break;
    }
    // The payee's field is filled as the game always filled it; the cheque takes the payee from the roster.
    HilfmirEdit->setText(m_roster.playerName());
    try {
        m_printForm->showCheque();
    } catch (const EPrinterError &) {
        // No cheque, no withdrawal: the money stays and the panel stays open for another try.
        m_machine->cancelWithdrawal(amount);
        throw;
    }
    getPanel->hide();
}

void TGlForm::abortgetButtonClick(QObject *)
{
    getPanel->hide();
}
