#include "app/controls.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

namespace controls {

namespace {

QIcon glyph(const char *normal, const char *disabled)
{
    QIcon icon;
    icon.addPixmap(QPixmap(QString::fromLatin1(normal)), QIcon::Normal);
    icon.addPixmap(QPixmap(QString::fromLatin1(disabled)), QIcon::Disabled);
    return icon;
}

QIcon doorGlyph()
{
    // One 32 x 16 bitmap holds the door and its greyed copy.
    const QPixmap both(QStringLiteral(":/pictures/door.png"));
    QIcon icon;
    icon.addPixmap(both.copy(0, 0, 16, 16), QIcon::Normal);
    icon.addPixmap(both.copy(16, 0, 16, 16), QIcon::Disabled);
    return icon;
}

void applyLook(QWidget *w, const Row &row)
{
    if (row.font) {
        QFont font(QString::fromLatin1(row.font));
        font.setPixelSize(row.px);
        font.setBold(row.flags & Bold);
        font.setItalic(row.flags & Italic);
        font.setUnderline(row.flags & Underline);
        w->setFont(font);
    }
    if (row.colour || row.background) {
        QPalette pal = w->palette();
        if (row.colour) {
            for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                pal.setColor(role, QColor::fromRgba(row.colour));
        }
        if (row.background) {
            for (auto role : {QPalette::Window, QPalette::Base})
                pal.setColor(role, QColor::fromRgba(row.background));
            w->setAutoFillBackground(true);
        }
        w->setPalette(pal);
    }
}

QWidget *create(const Row &row, QWidget *parent)
{
    const QString text = QString::fromUtf8(row.text ? row.text : "");
    switch (row.kind) {
    case Kind::Label: {
        auto *label = new QLabel(text, parent);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    case Kind::Edit: {
        auto *edit = new QLineEdit(text, parent);
        edit->setReadOnly(row.flags & ReadOnly);
        edit->setFrame(!(row.flags & Borderless));
        if (row.flags & Borderless)
            edit->setTextMargins(-2, 0, 0, 0);
        return edit;
    }
    case Kind::Button:
        return new QPushButton(text, parent);
    case Kind::OkButton: {
        auto *button = new QPushButton(glyph(":/pictures/check.png", ":/pictures/check_disabled.png"),
                                       QStringLiteral("OK"), parent);
        button->setDefault(true);
        // The standard OK button keeps the usual button text colour whatever its parent's colours.
        QPalette pal = button->palette();
        pal.setColor(QPalette::ButtonText, QApplication::palette().color(QPalette::ButtonText));
        button->setPalette(pal);
        return button;
    }
    case Kind::DoorButton: {
        auto *button = new QPushButton(doorGlyph(), text, parent);
        button->setIconSize(QSize(16, 16));
        return button;
    }
    case Kind::Panel:
        return new Panel(parent, !(row.flags & NoBevel), row.flags & BorderLine);
    case Kind::GroupBox:
        return new FlatGroupBox(text, parent);
    case Kind::ListBox: {
        auto *list = new QListWidget(parent);
        // One line of one font each: the view need not measure every entry of a long roster.
        list->setUniformItemSizes(true);
        return list;
    }
    case Kind::ProgressBar: {
        auto *bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        bar->setRange(1, 30);
        bar->setValue(1);
        return bar;
    }
    case Kind::Image: {
        auto *image = new QLabel(parent);
        image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        image->setPixmap(QPixmap(text));
        image->setScaledContents(row.flags & Stretch);
        return image;
    }
    }
    return nullptr;
}

} // namespace

void build(QWidget *root, std::span<const Row> rows, QHash<QString, QWidget *> &byName)
{
    for (const Row &row : rows) {
        QWidget *parent = row.parent ? byName.value(QString::fromLatin1(row.parent).toLower()) : root;
        Q_ASSERT_X(parent, "controls::build", row.name);
        QWidget *w = create(row, parent);
        w->setObjectName(QString::fromLatin1(row.name));
        applyLook(w, row);
        if (row.kind == Kind::Panel && !row.background) {
            QPalette pal = w->palette();
            pal.setColor(QPalette::Window, QColor::fromRgba(ButtonFace));
            w->setPalette(pal);
            w->setAutoFillBackground(true);
        }
        if (auto *button = qobject_cast<QPushButton *>(w))
            button->setCursor(row.flags & ArrowCursor ? Qt::ArrowCursor : Qt::CrossCursor);
        if (row.w > 0 && row.h > 0)
            w->setGeometry(row.x, row.y, row.w, row.h);
        else {
            w->adjustSize();
            w->move(row.x, row.y);
        }
        w->setVisible(!(row.flags & Hidden));
        byName.insert(w->objectName().toLower(), w);
    }

}

void FlatGroupBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QFontMetrics fm(font());
    const int top = fm.height() / 2;
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(QRect(0, top, width() - 1, height() - top - 1));
    const QString caption = title();
    if (!caption.isEmpty()) {
        const QRect textRect(8, 0, fm.horizontalAdvance(caption) + 2, fm.height());
        p.fillRect(textRect, palette().color(QPalette::Window));
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(textRect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
    }
}

Panel::Panel(QWidget *parent, bool bevel, bool borderLine) : QFrame(parent), m_borderLine(borderLine)
{
    if (bevel) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(1);
    }
    if (borderLine)
        setContentsMargins(1, 1, 1, 1);
}

void Panel::paintEvent(QPaintEvent *event)
{
    if (!m_borderLine) {
        QFrame::paintEvent(event);
        return;
    }
    QPainter p(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // The raised bevel inside the border line.
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(inner.topLeft(), inner.topRight());
    p.drawLine(inner.topLeft(), inner.bottomLeft());
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(inner.bottomLeft(), inner.bottomRight());
    p.drawLine(inner.topRight(), inner.bottomRight());
}

} // namespace controls
