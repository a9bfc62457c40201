/*
 * Shows a frameless, always-on-top start-up picture with a status label over it. A repeating 700
 * ms timer steps the label through a fixed chain of texts. On the third tick the splash stops the
 * timer, restores the arrow cursor, closes as accepted and calls StartParamCheck on the main
 * window. The busy cursor set in FormCreate lasts for the whole time the splash is up.
 */
#include "Splash.h"

#include "MainOperations.h"

#include "Application.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QTimer>

// Main-window operations used: StartParamCheck.

TSplashDlg* SplashDlg = nullptr;

TSplashDlg::TSplashDlg(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("SplashDlg"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(350, 200);

    SplashImg = new QLabel(this);
    SplashImg->setObjectName(QStringLiteral("SplashImg"));
    SplashImg->setGeometry(0, 0, 350, 200);
    SplashImg->setPixmap(QIcon(QStringLiteral(":/pictures/splash.svg")).pixmap(350, 200));

    LoadLabel = new QLabel(QStringLiteral("Unpacking modules..."), this);
    LoadLabel->setObjectName(QStringLiteral("LoadLabel"));
    // A translucent background lets the picture show behind the label's text.
    LoadLabel->setAttribute(Qt::WA_TranslucentBackground);
    LoadLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LoadLabel->setGeometry(150, 172, 190, 18);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    SplashTimer = new QTimer(this);
    SplashTimer->setObjectName(QStringLiteral("SplashTimer"));
    SplashTimer->setInterval(700);
    // The timer repeats; each tick moves the label one step along the chain.
    connect(SplashTimer, &QTimer::timeout, this, platform::Guarded(this, &TSplashDlg::Timer1Timer));
    SplashTimer->start();

    FormCreate();
}

void TSplashDlg::FormCreate()
{
    platform::SetScreenCursor(Qt::BusyCursor);
}

void TSplashDlg::Timer1Timer()
{
    const QString text = LoadLabel->text();
    // The label's own text is the state: "Unpacking modules..." leads to "Loading data
    // structures...", then "Initializing...", then "Done.".
    if (text == QLatin1String("Unpacking modules...")) {
        LoadLabel->setText(QStringLiteral("Loading data structures..."));
    } else if (text == QLatin1String("Loading data structures...")) {
        LoadLabel->setText(QStringLiteral("Initializing..."));
    } else if (text == QLatin1String("Initializing...")) {
        LoadLabel->setText(QStringLiteral("Done."));
        // Stopped before the close, so StartParamCheck runs only once.
        SplashTimer->stop();
        platform::SetScreenCursor(Qt::ArrowCursor);
        done(QDialog::Accepted);
        MainOperations()->StartParamCheck();
    }
}
