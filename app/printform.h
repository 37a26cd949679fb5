// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The cheque window: filled in from the main window and handed to the printer the moment it is
// shown; up while the printing system answers, then hidden again at the first tick of its timer
// when the cheque was accepted, at once when it was not.

#include <QHash>
#include <QWidget>
#include <optional>

#include "core/chequeoutput.h"
#include "core/errors.h"

class ChequePrinter;
class QLabel;
class TGlForm;
class Ticker;

class TPrintForm : public QWidget {
    Q_OBJECT
public:
    TPrintForm(TGlForm *glForm, ChequePrinter *printer);

    /// Shows the window, which fills in cheque and hands it to the printer; answered gets the
    /// printing system's answer, maybe before this returns. Throws the error of a cheque that could
    /// not be handed over (answered is then never called).
    void showCheque(const Cheque &cheque, ChequeOutput::Answered answered);

    void FormShow(QObject *Sender);
    void TimerTimer(QObject *Sender);

    QLabel *Label1 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label7 = nullptr;
    Ticker *Timer = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setLabel(QLabel *label, const QString &text);
    /// The printer's answer: the window's own part, then the caller's.
    void answer(const ChequeAnswer &answer);

    TGlForm *m_glForm;
    ChequePrinter *m_printer;
    Cheque m_cheque;
    QHash<QString, QWidget *> m_controls;
    std::optional<EPrinterError> m_printError;
    ChequeOutput::Answered m_answered;
    /// While the window is being shown an answer waits until show() has returned.
    bool m_showing = false;
    std::optional<ChequeAnswer> m_earlyAnswer;
};
