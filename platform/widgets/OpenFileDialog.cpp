/*
 * Builds an open-file dialog around FileTreeModel, seen through a proxy that hides the files that
 * do not match the chosen type's patterns. SetFolder is where the folder shown changes: it roots
 * the list at that folder, updates the folder box and the Up button, and drops any listed
 * selection. Picking a file in the list fills the name box and remembers its listed path in
 * m_selected. Typing in the name box forgets that path, so OpenClicked then resolves the typed
 * text against the folder. Each way of opening ends in choose, which stores the file for Path.
 */
#include "OpenFileDialog.h"

#include "Dialogs.h"
#include "FileTreeModel.h"
#include "Files.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QToolButton>

namespace platform {

// Folders always show; files when their name fits a pattern of the chosen type.
class FileTypeFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Each call replaces the old patterns; invalidateFilter makes the proxy ask filterAcceptsRow
    // again for every row.
    void SetPatterns(const QStringList& patterns)
    {
        m_patterns.clear();
        // "*" takes every name: no pattern to match against each of a large folder's files.
        if (!patterns.contains(QStringLiteral("*")))
            for (const QString& p : patterns)
                m_patterns << QRegularExpression(QRegularExpression::wildcardToRegularExpression(p));
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        // The static_cast relies on the source model being a FileTreeModel, as the form's
        // constructor sets it.
        const auto* files = static_cast<FileTreeModel*>(sourceModel());
        const QModelIndex index = files->index(row, 0, parent);
        // An empty pattern list, whether from "*" or from no patterns at all, lets every file
        // through.
        if (files->isDir(index) || m_patterns.isEmpty())
            return true;
        const QString name = index.data().toString();
        return std::any_of(m_patterns.begin(), m_patterns.end(),
                           [&](const QRegularExpression& re) { return re.match(name).hasMatch(); });
    }

private:
    QList<QRegularExpression> m_patterns;
};

namespace {
// A typed name is taken from the folder shown; "~" is the home folder, as in a shell.
QString typedPath(const QString& folder, const QString& typed)
{
    // Example: "~/notes.txt" becomes the home folder followed by "/notes.txt"; a name such as "~x"
    // is taken as relative.
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(QDir::homePath() + typed.mid(1));
    // absoluteFilePath leaves an absolute typed path as it is; cleanPath folds its "." and ".."
    // parts.
    return QDir::cleanPath(QDir(folder).absoluteFilePath(typed));
}

QString parentOf(const QString& folder)
{
    // Example: "/home/ann" gives "/home"; "/home" has its slash at 0 and gives "/", as does a name
    // with no slash at all.
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : folder.left(slash);
}
} // namespace

TOpenFileForm::TOpenFileForm(QWidget* parent, const QString& title, const QString& filter, const QString& initialPath)
    : QDialog(parent)
{
    setWindowTitle(title);
    m_model = new FileTreeModel(this);
    m_filter = new FileTypeFilter(this);
    m_filter->setSourceModel(m_model);

    m_folderEdit = new QLineEdit(this);
    m_up = new QToolButton(this);
    m_up->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    m_up->setToolTip(QStringLiteral("Parent Folder"));
    m_up->setAccessibleName(QStringLiteral("Parent Folder"));
    m_list = new QListView(this);
    m_list->setModel(m_filter);
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->installEventFilter(this);
    m_nameEdit = new QLineEdit(this);
    m_types = new QComboBox(this);
    // Each type's patterns ride along as the combo item's data, which is read back when the
    // current type changes.
    const QList<FileType> types = FileTypes(filter);
    for (const FileType& type : types)
        m_types->addItem(type.label, type.patterns);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);

    auto* grid = new QGridLayout(this);
    auto* lookIn = new QLabel(QStringLiteral("Look &in:"), this);
    lookIn->setBuddy(m_folderEdit);
    grid->addWidget(lookIn, 0, 0);
    grid->addWidget(m_folderEdit, 0, 1);
    grid->addWidget(m_up, 0, 2);
    grid->addWidget(m_list, 1, 0, 1, 3);
    auto* name = new QLabel(QStringLiteral("File &name:"), this);
    name->setBuddy(m_nameEdit);
    grid->addWidget(name, 2, 0);
    grid->addWidget(m_nameEdit, 2, 1, 1, 2);
    auto* type = new QLabel(QStringLiteral("Files of &type:"), this);
    type->setBuddy(m_types);
    grid->addWidget(type, 3, 0);
    grid->addWidget(m_types, 3, 1, 1, 2);
    grid->addWidget(buttons, 4, 0, 1, 3);
    resize(560, 400);

    connect(m_up, &QToolButton::clicked, this, &TOpenFileForm::up);
    connect(m_folderEdit, &QLineEdit::returnPressed, this, &TOpenFileForm::folderEntered);
    connect(m_list, &QListView::activated, this, &TOpenFileForm::activated);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { currentChanged(current); });
    // Typing makes the name box the source: OpenClicked then uses the typed text, not the listed
    // file.
    connect(m_nameEdit, &QLineEdit::textEdited, this, [this] { m_selected.clear(); });
    connect(m_types, &QComboBox::currentIndexChanged, this,
            [this] { m_filter->SetPatterns(m_types->currentData().toStringList()); });
    // The folder shown was removed: its nearest folder still there is shown instead, once the
    // model has finished the change (it must not be read again from inside it).
    connect(
        m_filter, &QAbstractItemModel::rowsRemoved, this,
        [this] {
            if (m_list->rootIndex().isValid())
                return;
            QString folder = m_folder;
            // The loop ends at "/" at the latest, so SetFolder is given a path to try.
            while (folder != QLatin1String("/") && !directoryExists(folder))
                folder = parentOf(folder);
            SetFolder(folder);
        },
        Qt::QueuedConnection);
    connect(buttons->button(QDialogButtonBox::Open), &QPushButton::clicked, this, &TOpenFileForm::OpenClicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Return in the name box opens; elsewhere it does what the control does with it.
    buttons->button(QDialogButtonBox::Open)->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
    connect(m_nameEdit, &QLineEdit::returnPressed, this, &TOpenFileForm::OpenClicked);
    // The items were added before the combo's signal was connected, so the first type's patterns
    // are applied here.
    if (!types.isEmpty())
        m_filter->SetPatterns(types.front().patterns);

    // A relative initial path is taken from the working folder. A path that is no folder is tried
    // as a file in its parent, and that file is selected; if the parent is no folder either, the
    // working folder is shown.
    const QString start = initialPath.isEmpty() ? QDir::currentPath()
                                                : QDir::cleanPath(QDir::current().absoluteFilePath(initialPath));
    if (directoryExists(start)) {
        SetFolder(start);
    } else if (SetFolder(parentOf(start))) {
        SelectFile(extractFileName(start));
    } else {
        SetFolder(QDir::currentPath());
    }
    m_nameEdit->setFocus();
}

bool TOpenFileForm::SetFolder(const QString& folder)
{
    // The path must name a directory the model knows; otherwise nothing changes and false is
    // returned.
    const QModelIndex at = m_model->index(folder);
    if (!at.isValid() || !m_model->isDir(at))
        return false;
    m_model->refresh(at);
    // The folder kept is the model's own path for it, not the text passed in.
    m_folder = m_model->filePath(at);
    m_folderEdit->setText(readableName(m_folder));
    // The list shows the proxy, so the model index is mapped into it before it becomes the root.
    m_list->setRootIndex(m_filter->mapFromSource(at));
    m_up->setEnabled(m_folder != QLatin1String("/"));
    m_selected.clear();
    return true;
}

void TOpenFileForm::SelectFile(const QString& name)
{
    // Joining to the root folder adds no second slash: "/" and "a.txt" give "/a.txt".
    const QString path = m_folder == QLatin1String("/") ? m_folder + name : m_folder + QLatin1Char('/') + name;
    const QModelIndex at = m_filter->mapFromSource(m_model->index(path));
    if (at.isValid())
        m_list->setCurrentIndex(at);
}

void TOpenFileForm::currentChanged(const QModelIndex& index)
{
    const QModelIndex source = m_filter->mapToSource(index);
    // A folder made current leaves the name box and m_selected as they were.
    if (!source.isValid() || m_model->isDir(source))
        return;
    m_selected = m_model->filePath(source);
    m_nameEdit->setText(readableName(extractFileName(m_selected)));
}

void TOpenFileForm::activated(const QModelIndex& index)
{
    const QModelIndex source = m_filter->mapToSource(index);
    if (m_model->isDir(source))
        SetFolder(m_model->filePath(source));
    else if (source.isValid())
        choose(m_model->filePath(source));
}

void TOpenFileForm::folderEntered()
{
    // The box shows a name that is not UTF-8 with U+FFFD; unchanged, it still means the folder.
    const QString typed = m_folderEdit->text();
    if (typed == readableName(m_folder))
        return;
    // A typed path that is no folder leaves the folder shown unchanged and only warns.
    if (!SetFolder(typedPath(m_folder, typed)))
        MessageDlg(this, typed + QStringLiteral("\nThe folder does not exist."), windowTitle(), MsgIcon::Warning);
}

void TOpenFileForm::up()
{
    if (m_folder != QLatin1String("/"))
        SetFolder(parentOf(m_folder));
}

void TOpenFileForm::OpenClicked()
{
    // A file picked in the list wins over the name box, so its exact path is kept, bytes and all.
    if (!m_selected.isEmpty()) {
        choose(m_selected);
        return;
    }
    const QString typed = m_nameEdit->text();
    if (typed.isEmpty())
        return;
    const QString path = typedPath(m_folder, typed);
    // A typed folder is opened instead of chosen, and the name box is cleared for the file that
    // follows.
    if (directoryExists(path)) {
        SetFolder(path);
        m_nameEdit->clear();
        return;
    }
    choose(path);
}

void TOpenFileForm::choose(const QString& path)
{
    // Only an existing file is accepted; for a missing one the dialog stays open with a warning.
    if (!fileExists(path)) {
        MessageDlg(this, readableName(path) + QStringLiteral("\nFile not found.\nCheck the file name and try again."),
                   windowTitle(), MsgIcon::Warning);
        return;
    }
    m_path = path;
    accept();
}

void TOpenFileForm::keyPressEvent(QKeyEvent* event)
{
    // The boxes and the list act on Return themselves and pass it on; the dialog must not press
    // Open after them. Return elsewhere, or in the list with nothing in it current, opens.
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget* from = focusWidget();
    if (isReturn
        && (from == m_folderEdit || from == m_nameEdit || (from == m_list && m_list->currentIndex().isValid()))) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TOpenFileForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Backspace or Alt+Up in the list climbs one folder, and the key is consumed so the list
        // does not handle it too.
        if (key->key() == Qt::Key_Backspace || (key->key() == Qt::Key_Up && key->modifiers() == Qt::AltModifier)) {
            up();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace platform
