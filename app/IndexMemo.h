#pragma once
// csData: the hidden mirror of the active coffer's index file, a control over the index itself.
#include "IndexFile.h"

#include <QWidget>

class TIndexMemo : public QWidget {
    Q_OBJECT
public:
    explicit TIndexMemo(QWidget* parent = nullptr);

    IndexFile& Index() { return m_index; }
    const IndexFile& Index() const { return m_index; }
    int Count() const { return m_index.Count(); }

private:
    IndexFile m_index;
};
