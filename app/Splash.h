#pragma once
// TSplashDlg: the start-up splash. Its label follows a 700 ms clock and it closes on the third tick.
#include <QDialog>

class QLabel;
class QTimer;

class TSplashDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSplashDlg(QWidget* owner);

    void FormCreate();
    void Timer1Timer();

    QLabel* SplashImg = nullptr;
    QLabel* LoadLabel = nullptr;
    QTimer* SplashTimer = nullptr;

protected:
    // The splash goes by its clock alone: a window manager's close or Esc must not cut the start short.
    void reject() override {}
};

extern TSplashDlg* SplashDlg;
