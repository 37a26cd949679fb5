// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Base of the test classes that work on a roster file of their own: every test function gets a
// fresh temporary folder holding "sav" and its journal.

#include "roster/recordfile.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>

class SavFolderTest : public QObject {
protected:
    /// A fresh folder for the next test function; false when none could be made.
    bool freshFolder()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        return m_dir->isValid();
    }
    QString path() const { return m_dir->filePath(QStringLiteral("sav")); }
    QString journal() const { return RecordFile::journalPath(path()); }

    std::unique_ptr<QTemporaryDir> m_dir;
};
