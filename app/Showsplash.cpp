#include "Showsplash.h"

#include "Controls.h"

#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QScreen>

TShowMySplash* ShowMySplash = nullptr;

TShowMySplash::TShowMySplash(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ShowMySplash"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The designed client area; FormCreate shrinks the window to the picture.
    resize(370, 216);

    Image1 = new platform::TClickLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 350, 200);
    Image1->setPixmap(QIcon(QStringLiteral(":/pictures/splash.svg")).pixmap(350, 200));
    Image1->setToolTip(QStringLiteral("Click to close..."));
    Image1->OnClick = [this] { Image1Click(); };

    FormCreate();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TShowMySplash::FormCreate()
{
    setFixedSize(Image1->size());
}

void TShowMySplash::Image1Click()
{
    done(QDialog::Rejected);
}

void TShowMySplash::keyPressEvent(QKeyEvent* event)
{
    // Only a click on the picture closes it; Escape would otherwise end the modal showing.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
