// Zandavo: a slot machine for the desktop.

#include "app/glform.h"
#include "app/infoform.h"
#include "app/messageboxes.h"
#include "cheque/chequeprinter.h"
#include "app/printform.h"
#include "sound/sdlsoundoutput.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication();

    MessageBoxes dialogs;
    SdlSoundOutput sound;
    SystemClock clock;
    SystemChequePrinter printer;
    Platform platform{&dialogs, &sound, &clock};

    TGlForm glForm(platform);
    TPrintForm printForm(&glForm, &printer);
    TInfoForm infoForm(&glForm);
    glForm.setPrintForm(&printForm);
    glForm.setInfoForm(&infoForm);

    glForm.showMaximized();
    return app.exec();
}
