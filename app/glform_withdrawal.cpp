// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Taking money out of the balance, paid out as a printed cheque.

#include "core/errors.h"
#include "app/glform.h"
#include "app/printform.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>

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
    if (m_game->chequePending())
        waitForCheque();
}

void TGlForm::waitForCheque()
{
    // The printing system answers on a thread of its own. Meanwhile the window paints and its
    // timers run, the panel's buttons are off and the cursor says that the game waits; clicks and
    // keys are held until the answer, as a click made while a cheque was printed always was.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    OkgetButton->setEnabled(false);
    abortgetButton->setEnabled(false);
    getEdit->setReadOnly(true);
    QEventLoop waiting;
    m_chequeWait = &waiting;
    m_chequeAnswer.reset();
    if (m_game->chequePending())
        waiting.exec(QEventLoop::ExcludeUserInputEvents);
    m_chequeWait = nullptr;
    getEdit->setReadOnly(false);
    abortgetButton->setEnabled(true);
    OkgetButton->setEnabled(true);
    QApplication::restoreOverrideCursor();
    // Told only now, with the window taking input again: a box must not come up under a busy cursor.
    if (const std::optional<ChequeAnswer> answer = std::exchange(m_chequeAnswer, std::nullopt))
        showChequeAnswer(*answer);
}

void TGlForm::chequeAnswered(const ChequeAnswer &answer)
{
    if (!m_chequeWait) {
        showChequeAnswer(answer);
        return;
    }
    m_chequeAnswer = answer;
    m_chequeWait->quit();
}

void TGlForm::showChequeAnswer(const ChequeAnswer &answer)
{
    switch (answer.outcome) {
    case ChequeAnswer::Outcome::Accepted:
        getPanel->hide();
        if (!answer.text.isEmpty())
            m_platform.dialogs->showMessage(answer.text);
        return;
    case ChequeAnswer::Outcome::Refused:
    case ChequeAnswer::Outcome::NoAnswer:
        // No job, no cheque: the balance, the panel and the entry stay as they were.
        m_platform.dialogs->showError(withFullStop(answer.text));
        return;
    }
}

void TGlForm::printCheque(const Cheque &cheque, Answered answered)
{
    // The payee's field is filled as the game always filled it.
    HilfmirEdit->setText(cheque.payee);
    if (!m_printForm)
        throw EPrinterError(QStringLiteral("There is no cheque window to print from"));
    m_printForm->showCheque(cheque, std::move(answered));
}

void TGlForm::abortgetButtonClick(QObject *)
{
    getPanel->hide();
}
