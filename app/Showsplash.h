#pragma once
// TShowMySplash: the start-up picture in a window of its own, opened from the about box. One
// instance lives for the whole run; a click on the picture closes it.
#include <QDialog>

namespace platform {
class TClickLabel;
}

class TShowMySplash : public QDialog {
    Q_OBJECT
public:
    explicit TShowMySplash(QWidget* owner);

    void FormCreate();
    void Image1Click();

    platform::TClickLabel* Image1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

extern TShowMySplash* ShowMySplash;
