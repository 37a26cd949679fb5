// SPDX-FileCopyrightText: 2026 Zandavo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The about box: the makers' credits and the name this edition is made for. It never blocks the
// main window.

#include <QHash>
#include <QWidget>

class TGlForm;
class QLabel;
class QPushButton;

class TInfoForm : public QWidget {
    Q_OBJECT
public:
    explicit TInfoForm(TGlForm *glForm);

    void FormShow(QObject *Sender);
    void BitBtn1Click(QObject *Sender);

    QPushButton *BitBtn1 = nullptr;
    QLabel *Label10 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TGlForm *m_glForm;
    QHash<QString, QWidget *> m_controls;
};
