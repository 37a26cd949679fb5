// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Zandavo: a slot machine for the desktop.

#include "app/commandline.h"
#include "app/glform.h"
#include "app/infoform.h"
#include "app/messageboxes.h"
#include "app/printform.h"
#include "app/singleinstance.h"
#include "cheque/chequeprinter.h"
#include "sound/soundmodule.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (const std::optional<int> exitCode = commandline::answer(argc, argv))
        return *exitCode;
    QApplication app(argc, argv);
    setUpApplication();
    // Ties the window to its menu entry, for the task bar's icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.zandavo.zandavo"));

    MessageBoxes dialogs;
    // One game per roster file: a second start brings the first to the front and leaves.
    SingleInstance instance(QStringLiteral("sav"));
    if (!instance.claim(dialogs))
        return 0;
    // SDL is loaded on a thread of its own once the window has painted; a sound asked for sooner waits.
    DeferredSoundOutput sound(soundmodule::loader());
    SystemClock clock;
    SystemChequePrinter printer;
    Platform platform{&dialogs, &sound, &clock};

    TGlForm glForm(platform);
    TPrintForm printForm(&glForm, &printer);
    TInfoForm infoForm(&glForm);
    glForm.setPrintForm(&printForm);
    glForm.setInfoForm(&infoForm);

    instance.serve(&glForm);
    glForm.showMaximized();
    soundmodule::startAfterFirstPaint(&glForm, &sound);
    return app.exec();
}
