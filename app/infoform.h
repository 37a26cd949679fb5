#pragma once
// The about box: the makers' credits and the name this edition is made for.

#include <QWidget>

class TGlForm;

class TInfoForm : public QWidget {
    Q_OBJECT
public:
    explicit TInfoForm(TGlForm *glForm);

    void FormShow(QObject *Sender);
    void BitBtn1Click(QObject *Sender);

protected:
    void showEvent(QShowEvent *event) override;

private:
    TGlForm *m_glForm;
};
