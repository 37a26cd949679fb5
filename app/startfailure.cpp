// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/startfailure.h"

#include "core/errors.h"

#include <cstdio>

namespace {

void printLine(const QString &line)
{
    // The converted bytes are a temporary that lives until the call ends, so the pointer holds.
    std::fprintf(stderr, "zandavo: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

namespace startfailure {

QString text(const QString &reason)
{
    return QStringLiteral("Zandavo cannot start: %1").arg(reason);
}

int tell(const QString &reason, Dialogs &dialogs)
{
    // Comes before the box, which blocks until closed, so the reason is logged even if no box
    // appears.
    printLine(text(reason));
    dialogs.showError(withFullStop(text(reason)));
    return Status;
}

} // namespace startfailure

void StartDialogs::showError(const QString &text)
{
    printLine(text);
    // Set first, so told() is already true while the box is open.
    m_told = true;
    m_boxes.showError(text);
}

void StartDialogs::showMessage(const QString &text)
{
    printLine(text);
    m_told = true;
    m_boxes.showMessage(text);
}

void LoggedDialogs::showError(const QString &text)
{
    // Written first, so the log has the error before the box opens.
    printLine(text);
    m_boxes.showError(text);
}
