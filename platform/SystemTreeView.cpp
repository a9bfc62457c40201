/*
 * A read-only, single-column tree of the whole file system, hidden entries included, over its own
 * QFileSystemModel; Selection and SetSelection turn its current item into a path and back. Lines
 * are drawn by drawBranches itself from the view's indentation, and Qt's branch drawing runs only
 * while buttons are on.
 */
#include "SystemTreeView.h"

#include <QFileSystemModel>
#include <QHeaderView>
#include <QPainter>

namespace platform {

TdfsSystemTreeView::TdfsSystemTreeView(QWidget* parent) : QTreeView(parent)
{
    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
    m_model->setReadOnly(true);
    m_model->setRootPath(QString());
    setModel(m_model);
    for (int c = 1; c < m_model->columnCount(); ++c)
        hideColumn(c);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIndentation(19);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QString TdfsSystemTreeView::Selection() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? m_model->filePath(index) : QString();
}

void TdfsSystemTreeView::SetSelection(const QString& path)
{
    // A path the model does not hold leaves the current item as it was.
    const QModelIndex index = m_model->index(path);
    if (!index.isValid())
        return;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        expand(p);
    setCurrentIndex(index);
    scrollTo(index);
}

void TdfsSystemTreeView::SetShowLines(bool show)
{
    m_showLines = show;
    viewport()->update();
}

void TdfsSystemTreeView::SetShowButtons(bool show)
{
    m_showButtons = show;
    // Buttons only hide the root decoration; items still expand.
    setRootIsDecorated(show);
    setItemsExpandable(true);
    viewport()->update();
}

void TdfsSystemTreeView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    if (m_showLines) {
        // Dotted tree lines: a vertical line per ancestor level that has later siblings, and an
        // elbow into this row.
        painter->save();
        QPen pen(palette().color(QPalette::Mid));
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        const int indent = indentation();
        int level = 0;
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            ++level;
        // With indent 19 and a level-2 row whose rect runs 0 to 56, left is 38, the row's own line
        // sits at 47 and its ancestors' lines at 28 and 9.
        const int left = rect.right() + 1 - indent;
        const int midY = rect.center().y();
        const bool hasNext = index.sibling(index.row() + 1, 0).isValid();
        const int x = left + indent / 2;
        // With no later sibling the line stops at the middle, making the last elbow.
        painter->drawLine(x, rect.top(), x, hasNext ? rect.bottom() : midY);
        painter->drawLine(x, midY, rect.right(), midY);
        QModelIndex ancestor = index.parent();
        for (int l = level - 1; l >= 0 && ancestor.isValid(); --l, ancestor = ancestor.parent()) {
            if (ancestor.sibling(ancestor.row() + 1, 0).isValid()) {
                const int ax = left - (level - l) * indent + indent / 2;
                painter->drawLine(ax, rect.top(), ax, rect.bottom());
            }
        }
        // Restoring the painter keeps the dotted pen out of Qt's own branch drawing that may
        // follow.
        painter->restore();
    }
    if (m_showButtons)
        QTreeView::drawBranches(painter, rect, index);
}

} // namespace platform
