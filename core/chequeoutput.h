// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where a withdrawal's cheque goes. The game hands over what the cheque says; the window draws it
// and hands it to the printing system (cheque/chequeprinter.h), tests keep it. The printing
// system answers later: the money is taken only once it has accepted the cheque as a job.

#include <QString>

#include <functional>

/// What a cheque says.
struct Cheque {
    QString payee;  ///< the player's name
    QString amount; ///< the amount as the player typed it ("007" stays "007")
    QString date;   ///< today, as the clock writes it
};

/// What the printing system answered to a cheque.
struct ChequeAnswer {
    enum class Outcome {
        Accepted, ///< a job holds the cheque: it is paid
        Refused,  ///< no job: no default printer, the printer refused it, the system cannot be reached
        NoAnswer, ///< the printing system did not answer in time: no job was made
    };
    Outcome outcome = Outcome::Refused;
    int job = 0; ///< the job's id when accepted
    /// Refused or no answer: what to tell the player. Accepted: where the cheque waits when it does
    /// not come out now (a stopped printer, a held job), empty when it is on its way.
    QString text;

    static ChequeAnswer accepted(int job, const QString &notice = {}) { return {Outcome::Accepted, job, notice}; }
    static ChequeAnswer refused(const QString &why) { return {Outcome::Refused, 0, why}; }
    static ChequeAnswer noAnswer(const QString &why) { return {Outcome::NoAnswer, 0, why}; }
};

class ChequeOutput {
public:
    using Answered = std::function<void(const ChequeAnswer &)>;
    virtual ~ChequeOutput() = default;
    /// Hands the cheque over to be printed. answered is called once, on the caller's thread, when
    /// the printing system has answered (as soon as before this returns, or later from the event
    /// loop). Throws EPrinterError when the cheque cannot even be handed over; answered is then
    /// never called.
    virtual void printCheque(const Cheque &cheque, Answered answered) = 0;
};
