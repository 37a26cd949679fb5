// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Steps a player takes, shared by the window's tests: they go through the real buttons so the
// handlers run the way a click runs them.

#include "support/controls.h"
#include "support/gamefixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace steps {

/// "new player", a name, "OK": the selection panel closes and the machine is reset.
inline void createPlayer(GameFixture &game, const QString &name = QStringLiteral("Anna"))
{
    TGlForm &form = game.form();
    QTest::mouseClick(form.ui().InitnewBtn, Qt::LeftButton);
    form.ui().InitEdit->setText(name);
    QTest::mouseClick(form.ui().InitOkBtn, Qt::LeftButton);
}

/// "play", a stake, the stake's "OK": the first start button comes up.
inline void placeStake(GameFixture &game, const QString &stake = QStringLiteral("10"))
{
    TGlForm &form = game.form();
    QTest::mouseClick(form.ui().SpiBitBtn, Qt::LeftButton);
    form.ui().SetzEdit->setText(stake);
    QTest::mouseClick(form.ui().SetzOkBtn, Qt::LeftButton);
}

} // namespace steps
