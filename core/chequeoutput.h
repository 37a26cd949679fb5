// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where a withdrawal's cheque goes. The game hands over what the cheque says; the window draws it
// and prints it (cheque/chequeprinter.h), tests keep it.

#include <QString>

/// What a cheque says.
struct Cheque {
    QString payee;  ///< the player's name
    QString amount; ///< the amount as the player typed it ("007" stays "007")
    QString date;   ///< today, as the clock writes it
};

class ChequeOutput {
public:
    virtual ~ChequeOutput() = default;
    /// Prints the cheque. Throws EPrinterError when it cannot be printed: then nothing was paid.
    virtual void printCheque(const Cheque &cheque) = 0;
};
