#pragma once
// The open-file dialog. It lists folders with FileTreeModel, so a file whose name is not UTF-8 is
// listed and opened as it is on disk.
#include <QDialog>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QListView;
class QModelIndex;
class QToolButton;

namespace platform {

class FileTreeModel;
class FileTypeFilter;

class TOpenFileForm : public QDialog {
    Q_OBJECT
public:
    // `filter` in the "Description (*.ext)|*.ext" form; `initialPath` a folder or a file in one
    // (empty: the working folder).
    TOpenFileForm(QWidget* parent, const QString& title, const QString& filter, const QString& initialPath);

    // The chosen file, once the dialog was accepted.
    QString Path() const { return m_path; }
    QString Folder() const { return m_folder; }
    // Shows a folder's files; false when the path is no folder.
    bool SetFolder(const QString& folder);
    // Selects a file of the folder shown, as a click on it does.
    void SelectFile(const QString& name);

    QLineEdit* FolderEdit() const { return m_folderEdit; }
    QLineEdit* NameEdit() const { return m_nameEdit; }
    QListView* Files() const { return m_list; }
    QComboBox* Types() const { return m_types; }

    // The button's press: opens the file named, or the folder.
    void OpenClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void activated(const QModelIndex& index);
    void currentChanged(const QModelIndex& index);
    void folderEntered();
    void up();
    void choose(const QString& path);

    FileTreeModel* m_model = nullptr;
    FileTypeFilter* m_filter = nullptr;
    QLineEdit* m_folderEdit = nullptr;
    QToolButton* m_up = nullptr;
    QListView* m_list = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QComboBox* m_types = nullptr;
    QString m_folder;
    QString m_selected; // the listed file the name box shows, bytes kept
    QString m_path;
};

} // namespace platform
