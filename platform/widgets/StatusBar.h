#pragma once
// A status bar of text panels of fixed widths; the last one stretches to the bar's end.
#include <QStatusBar>
#include <vector>

class QLabel;

namespace platform {

class TdfsStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TdfsStatusBar(QWidget* parent = nullptr);

    // Adds a panel of the given width in pixels (the last panel's least width) and returns its index.
    int AddPanel(int width, const QString& text);
    int PanelCount() const { return int(m_panels.size()); }
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);
    int PanelWidth(int index) const;

private:
    std::vector<QLabel*> m_panels;
};

} // namespace platform
