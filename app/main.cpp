// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Zandavo: a slot machine for the desktop.

#include "app/commandline.h"
#include "app/glform.h"
#include "app/infoform.h"
#include "app/leaving.h"
#include "app/messageboxes.h"
#include "app/printform.h"
#include "app/singleinstance.h"
#include "app/startfailure.h"
#include "cheque/chequeprinter.h"
#include "system/gametimer.h"
#include "system/systemclock.h"
#include "app/soundmodule.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    const commandline::Answer answer = commandline::answer(argc, argv);
    if (answer.exitCode)
        return *answer.exitCode;
    // Before any thread starts: it sets the environment.
    soundmodule::describeStream();
    // Without a display Qt ends the program here, with its reason on standard error.
    QApplication app(argc, argv);
    setUpApplication();
    // Ties the window to its menu entry, for the task bar's icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.zandavo.zandavo"));

    MessageBoxes dialogs;
    if (!answer.startFailure.isEmpty()) {
        // The launcher's reason: told, then done; the box was seen, which is what was asked.
        startfailure::tell(answer.startFailure, dialogs);
        return 0;
    }
    // One game per roster file: a second start brings the first to the front and leaves. A box
    // shown here says why this start failed (the running game did not answer).
    SingleInstance instance(QStringLiteral("sav"));
    StartDialogs startDialogs(dialogs);
    if (!instance.claim(startDialogs))
        return startDialogs.told() ? startfailure::Status : 0;
    // SDL is loaded on a thread of its own at the player's first press; a sound asked for sooner waits.
    DeferredSoundOutput sound(soundmodule::loader());
    SystemClock clock;
    SystemChequePrinter printer;
    GameTimers timers;
    LoggedDialogs loggedDialogs(dialogs);
    Platform platform{&loggedDialogs, &sound, &clock, &timers};

    TGlForm glForm(platform);
    // Every box from now on lies over the game.
    dialogs.setOwner(&glForm);
    // Made when first shown; gone before the main window.
    std::unique_ptr<TPrintForm> printForm;
    std::unique_ptr<TInfoForm> infoForm;
    glForm.setPrintFormMaker([&] {
        printForm = std::make_unique<TPrintForm>(&glForm, &printer);
        return printForm.get();
    });
    glForm.setInfoFormMaker([&] {
        infoForm = std::make_unique<TInfoForm>(&glForm);
        return infoForm.get();
    });

    instance.serve(&glForm);
    glForm.showMaximized();
    soundmodule::startOnFirstInput(&glForm, &sound);
    return leaveGame(glForm, instance, sound, app.exec());
}
