// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/gamefixture.h"

#include "app/messageboxes.h"

#include <QFile>
#include <QTest>

// Gives a test a scratch directory to run the game's windows in and puts the process back
// afterwards. The constructor links the recordings into data/, writes sav when given one and makes
// the directory current, so relative paths resolve inside it. start() then builds the forms; until
// it has run, form(), infoForm(), printForm() and close() would dereference null pointers.
GameFixture::GameFixture(const QByteArray *sav) : m_previousDir(QDir::currentPath())
{
    static bool setUp = false;
    if (!setUp) {
        setUpApplication();
        setUp = true;
    }
    const QDir assets(qEnvironmentVariable("ZANDAVO_SOURCE_DIR") + QStringLiteral("/assets/data"));
    QDir work(m_dir.path());
    work.mkdir(QStringLiteral("data"));
    // Links, not copies: quick, and removing one takes only this directory's recording away.
    for (const QString &file : assets.entryList({QStringLiteral("*.wav")}, QDir::Files))
        QFile::link(assets.filePath(file), work.filePath(QStringLiteral("data/") + file));
    if (sav) {
        QFile f(work.filePath(QStringLiteral("sav")));
        f.open(QIODevice::WriteOnly);
        f.write(*sav);
    }
    QDir::setCurrent(m_dir.path());
}

GameFixture::~GameFixture()
{
    // Both were built with a pointer to the main form, so they go while it still exists.
    m_infoForm.reset();
    m_printForm.reset();
    m_form.reset();
    // m_dir deletes the directory only after this body, so the process has left it by then.
    QDir::setCurrent(m_previousDir);
}

void GameFixture::start(SoundOutput *realSound, Timers *realTimers)
{
    Platform platform{&dialogs, realSound ? realSound : &sound, &clock, realTimers ? realTimers : &timers};
    m_form = std::make_unique<TGlForm>(platform);
    m_printForm = std::make_unique<TPrintForm>(m_form.get(), &printer);
    m_infoForm = std::make_unique<TInfoForm>(m_form.get());
    m_form->setPrintForm(m_printForm.get());
    m_form->setInfoForm(m_infoForm.get());
    m_form->show();
    QApplication::setActiveWindow(m_form.get());
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void GameFixture::close()
{
    m_form->close();
}

QByteArray GameFixture::savBytes() const
{
    QFile f(m_dir.filePath(QStringLiteral("sav")));
    // A missing sav reads as empty bytes, just like an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void GameFixture::removeSound(const QString &file)
{
    QFile::remove(m_dir.filePath(QStringLiteral("data/") + file));
}
