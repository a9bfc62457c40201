#pragma once
// FileTreeModel's rows, shared by its two source files.
#include "FileTreeModel.h"

#include <QCollatorSortKey>

#include <optional>

namespace platform {

struct FileTreeModel::Entry {
    QString name;
    bool dir = false;
};

struct FileTreeModel::Node {
    QString name;
    std::optional<QCollatorSortKey> key; // made once, when the name is first read
    bool dir = true;
    bool listed = false;
    int row = 0;
    int watch = -1;
    Node* parent = nullptr;
    Nodes children;

    void renumber()
    {
        for (size_t i = 0; i < children.size(); ++i)
            children[i]->row = int(i);
    }
};

// A folder's rows are in this order: folders first, then by collation, then by the name itself.
inline bool sortsBefore(bool dirA, const QCollatorSortKey& keyA, const QString& nameA, bool dirB,
                        const QCollatorSortKey& keyB, const QString& nameB)
{
    if (dirA != dirB)
        return dirA;
    const int order = keyA.compare(keyB);
    return order != 0 ? order < 0 : nameA < nameB;
}

template <class A, class B>
bool sortsBefore(const A& a, const B& b)
{
    return sortsBefore(a->dir, *a->key, a->name, b->dir, *b->key, b->name);
}

} // namespace platform
