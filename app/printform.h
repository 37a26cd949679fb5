// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The cheque window: filled in from the main window and printed the moment it is shown, then
// hidden again at the first tick of its timer.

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

    /// Shows the window, which fills in and prints cheque. Throws the printing error, if any.
    void showCheque(const Cheque &cheque);

    void FormShow(QObject *Sender);
    void TimerTimer(QObject *Sender);

    QLabel *Label1 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label7 = nullptr;
    Ticker *Timer = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setLabel(QLabel *label, const QString &text);

    TGlForm *m_glForm;
    ChequePrinter *m_printer;
    Cheque m_cheque;
    QHash<QString, QWidget *> m_controls;
    std::optional<EPrinterError> m_printError;
};
