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
    switch (m_game->withdraw(getEdit->text())) {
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
    getPanel->hide();
}

void TGlForm::printCheque(const Cheque &cheque)
{
    // The payee's field is filled as the game always filled it.
    HilfmirEdit->setText(cheque.payee);
    if (!m_printForm)
        throw EPrinterError(QStringLiteral("There is no cheque window to print from"));
    m_printForm->showCheque(cheque);
}

void TGlForm::abortgetButtonClick(QObject *)
{
    getPanel->hide();
}
