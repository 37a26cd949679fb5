#include "app/infoform.h"

#include "app/glform.h"

#include <QShowEvent>

TInfoForm::TInfoForm(TGlForm *glForm) : QWidget(nullptr, Qt::Window), m_glForm(glForm)
{
    setObjectName(QStringLiteral("InfoForm"));
    setWindowTitle(QStringLiteral("Info"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setGeometry(104, 90, 396, 322);
}

void TInfoForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_glForm->guard([&] { FormShow(this); });
}

void TInfoForm::FormShow(QObject *)
{
}

void TInfoForm::BitBtn1Click(QObject *)
{
    close();
}
