#include "app/messageboxes.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleFactory>

void MessageBoxes::showError(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Zandavo"), text, QMessageBox::Ok);
    box.exec();
}

void MessageBoxes::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Zandavo"), text);
    QPushButton *ok = box.addButton(QMessageBox::Ok);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

void setUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("Zandavo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/program.png")));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The fonts the windows name, and what stands in for them where they are missing.
    QFont::insertSubstitutions(QStringLiteral("System"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Fixedsys"), {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono")});
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"), {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("Viner Hand ITC"), {QStringLiteral("URW Chancery L"), QStringLiteral("Z003"), QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("Arioso"), {QStringLiteral("Z003"), QStringLiteral("URW Chancery L"), QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("Symbol"), {QStringLiteral("Standard Symbols PS"), QStringLiteral("DejaVu Sans")});
}
