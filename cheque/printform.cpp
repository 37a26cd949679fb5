/*
 * Sets up a parentless top-level window that does not keep the application running by itself.
 */
#include "cheque/printform.h"

TPrintForm::TPrintForm(TGlForm *glForm) : QWidget(nullptr, Qt::Window), m_glForm(glForm)
{
    setObjectName(QStringLiteral("PrintForm"));
    setWindowTitle(QStringLiteral("PrintForm"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setGeometry(107, 100, 456, 312);
}
