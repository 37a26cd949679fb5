// Zandavo: a slot machine for the desktop.

#include "app/commandline.h"
#include "app/glform.h"
#include "app/infoform.h"
#include "app/messageboxes.h"
#include "cheque/chequeprinter.h"
#include "cheque/printform.h"
#include "sound/sdlsoundoutput.h"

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
    SdlSoundOutput sound;
    SystemClock clock;
    SystemChequePrinter printer;
    Platform platform{&dialogs, &sound, &clock, &printer};

    TGlForm glForm(platform);
    TPrintForm printForm(&glForm, &printer);
    TInfoForm infoForm(&glForm);
    glForm.setPrintForm(&printForm);
    glForm.setInfoForm(&infoForm);

    glForm.showMaximized();
    return app.exec();
}
