/*
 * Keeps the index data in a control that is hidden from construction on.
 */
#include "IndexMemo.h"

TIndexMemo::TIndexMemo(QWidget* parent) : QWidget(parent)
{
    setVisible(false);
}
