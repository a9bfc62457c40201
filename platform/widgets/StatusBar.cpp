#include "StatusBar.h"

#include <QLabel>

namespace platform {

TdfsStatusBar::TdfsStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
}

int TdfsStatusBar::AddPanel(int width, const QString& text)
{
    // The last panel reaches to the bar's end, so a long text there is not cut short while
    // the bar has room; the panels before it keep their widths.
    if (!m_panels.empty()) {
        QLabel* previous = m_panels.back();
        removeWidget(previous);
        previous->setFixedWidth(previous->minimumWidth());
        addWidget(previous);
        previous->show();
    }
    auto* label = new QLabel(text, this);
    label->setMinimumWidth(width);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    addWidget(label, 1);
    m_panels.push_back(label);
    return int(m_panels.size()) - 1;
}

QString TdfsStatusBar::PanelText(int index) const
{
    return m_panels.at(size_t(index))->text();
}

void TdfsStatusBar::SetPanelText(int index, const QString& text)
{
    QLabel* label = m_panels.at(size_t(index));
    if (label->text() != text)
        label->setText(text);
}

int TdfsStatusBar::PanelWidth(int index) const
{
    return m_panels.at(size_t(index))->width();
}

} // namespace platform
