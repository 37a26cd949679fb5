// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Where cheques go: one page on the default printer, as a job the printing system has accepted.

#include "core/chequeoutput.h"

#include <QImage>
#include <QStringList>

#include <memory>

class QObject;
class QThread;

class ChequePrinter {
public:
    using Answered = ChequeOutput::Answered;
    virtual ~ChequePrinter() = default;
    /// Prints image as one page without a dialog, at the printable area's top-left corner, scaled
    /// from screenDpi to the printer's resolution so it comes out at its size on the screen.
    /// answered gets the printing system's answer on the caller's thread, at once or later from
    /// the event loop. Throws EPrinterError when the image cannot even be handed over (answered
    /// is then never called).
    virtual void print(const QImage &image, int screenDpi, Answered answered) = 0;
};

/// The printing module's side: hands one page to the printing system and waits for its answer,
/// each wait bounded. Runs on a thread of its own, never the window's.
class ChequeSpooler {
public:
    virtual ~ChequeSpooler() = default;
    virtual ChequeAnswer submit(const QImage &image, int screenDpi) = 0;
};

/// The default printer of the printing system (CUPS). A printer queue that exists while no default
/// is set does not count: the cheque must not go to a printer nobody chose.
///
/// libcups and Qt's PDF output (with what they bring: TLS, Kerberos, Avahi) live in a module of
/// their own, zandavo_print.so beside the program, loaded at the first cheque: a game that pays
/// nothing out never carries them, and start-up does not wait for them. The module's spooler runs
/// on a worker thread, so the window keeps painting while the printing system answers.
class SystemChequePrinter final : public ChequePrinter {
public:
    /// The module's one entry: makes the spooler, for the caller to own.
    static constexpr const char *kEntry = "zandavo_cheque_spooler_new";
    static constexpr const char *kFileName = "zandavo_print.so";

    /// Looks for the module in candidates(), first found wins.
    SystemChequePrinter();
    /// Looks for the module at these paths only.
    explicit SystemChequePrinter(QStringList moduleCandidates);
    /// Waits for a cheque on its way (each of its waits is bounded); its answer is dropped.
    ~SystemChequePrinter() override;

    /// Also throws EPrinterError when the module cannot be loaded.
    void print(const QImage &image, int screenDpi, Answered answered) override;

    /// Where to look for the module: $ZANDAVO_PRINT_MODULE, beside the program, and the build tree.
    static QStringList candidates();

private:
    QStringList m_candidates;
    std::unique_ptr<ChequeSpooler> m_spooler;
    /// Receives the worker's answer on the caller's thread.
    std::unique_ptr<QObject> m_context;
    QThread *m_worker = nullptr;
};
