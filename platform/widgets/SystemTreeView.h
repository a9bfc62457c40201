#pragma once
// The shell file browser: a tree of folders and files of the whole file system.
#include <QTreeView>

namespace platform {

class FileTreeModel;

class TdfsSystemTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TdfsSystemTreeView(QWidget* parent = nullptr);

    // Full path of the selected file or folder; empty when nothing is selected. A name that is not
    // UTF-8 keeps its bytes (platform::nativePath gives them back).
    QString Selection() const;
    // Selects (and scrolls to) a full path, expanding its parents.
    void SetSelection(const QString& path);

    bool ShowLines() const { return m_showLines; }
    void SetShowLines(bool show);
    bool ShowButtons() const { return m_showButtons; }
    void SetShowButtons(bool show);

protected:
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

private:
    FileTreeModel* m_model = nullptr;
    bool m_showLines = true;
    bool m_showButtons = true;
};

} // namespace platform
