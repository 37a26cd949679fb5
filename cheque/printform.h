#pragma once
// The cheque window: filled in from the main window and printed the moment it is shown.

#include <QWidget>

class TGlForm;

class TPrintForm : public QWidget {
    Q_OBJECT
public:
    explicit TPrintForm(TGlForm *glForm);

private:
    TGlForm *m_glForm;
};
