/*
 * A read-only, single-selection tree view over a FileTreeModel that it creates as its own child.
 * Selection and SetSelection translate between full paths and model indexes. drawBranches paints
 * the branch area from the two flags, which SetShowLines and SetShowButtons change before
 * repainting.
 */
#include "SystemTreeView.h"

#include "FileTreeModel.h"

#include <QHeaderView>
#include <QPainter>

namespace platform {

TdfsSystemTreeView::TdfsSystemTreeView(QWidget* parent) : QTreeView(parent)
{
    m_model = new FileTreeModel(this);
    setModel(m_model);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIndentation(19);
    setUniformRowHeights(true); // a folder of many thousand files lays out at once
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QString TdfsSystemTreeView::Selection() const
{
    const QModelIndex index = currentIndex();
    return index.isValid() ? m_model->filePath(index) : QString();
}

void TdfsSystemTreeView::SetSelection(const QString& path)
{
    // A path the model does not know gives an invalid index and leaves the current selection as it
    // was.
    const QModelIndex index = m_model->index(path);
    if (!index.isValid())
        return;
    // Every ancestor is expanded first, so the row exists on screen before it is made current and
    // scrolled to.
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
    setRootIsDecorated(show);
    // Hiding the buttons only drops the root decoration; folders stay expandable.
    setItemsExpandable(true);
    viewport()->update();
}

void TdfsSystemTreeView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    // Drawn here, not by the style, so lines and buttons look alike in every style and switch
    // independently: dotted lines joining siblings, and a boxed plus or minus on folders.
    const int indent = indentation();
    // The item's own slice is the last indentation-wide part of rect; each ancestor's slice lies
    // one indentation further left.
    const QRect own(rect.right() + 1 - indent, rect.top(), indent, rect.height());
    const int midX = own.left() + indent / 2;
    const int midY = own.center().y();
    painter->save();
    if (m_showLines) {
        QPen pen(palette().color(QPalette::Dark));
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        const bool hasNext = index.sibling(index.row() + 1, 0).isValid();
        const bool firstRoot = !index.parent().isValid() && index.row() == 0;
        // The vertical line starts at mid-row for the very first top-level row and stops at
        // mid-row for a last sibling, so the line ends at its final child.
        painter->drawLine(midX, firstRoot ? midY : own.top(), midX, hasNext ? own.bottom() : midY);
        painter->drawLine(midX, midY, own.right(), midY);
        // A line for every ancestor that has further siblings below.
        int x = midX - indent;
        // With indentation 19 and midX 47 in a rect starting at 0, the parent's line sits at 28
        // and the grandparent's at 9; the loop stops once x reaches rect's left.
        for (QModelIndex a = index.parent(); a.isValid() && x > rect.left(); a = a.parent(), x -= indent)
            if (a.sibling(a.row() + 1, 0).isValid())
                painter->drawLine(x, own.top(), x, own.bottom());
    }
    if (m_showButtons && model()->hasChildren(index)) {
        // An 8-pixel box centred where the lines cross; the minus is always drawn, and the
        // vertical stroke that turns it into a plus only while collapsed.
        const QRect box(midX - 4, midY - 4, 8, 8);
        painter->setPen(palette().color(QPalette::Dark));
        painter->setBrush(palette().color(QPalette::Base));
        painter->drawRect(box);
        painter->setPen(palette().color(QPalette::Text));
        painter->drawLine(box.left() + 2, midY, box.right() - 2, midY);
        if (!isExpanded(index))
            painter->drawLine(midX, box.top() + 2, midX, box.bottom() - 2);
    }
    painter->restore();
}

} // namespace platform
