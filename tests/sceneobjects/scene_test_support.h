#pragma once
// A scene replica of the test's own (the program's placeholder types for everything the
// server adds), and a log of an item model's row signals with the row counts its views see.
#include "framework/qt_message_capture.h"
#include "loopback/loopback_clients.h"

#include "glimvane/object/scene.h"

#include <QtCore/QAbstractItemModel>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarine::test {

inline Ref<Scene> makeReplica() {
    registerPlaceholderTypes();
    return Ref<Scene>(new Scene);
}

// "insert <parent> <row> <count before> -> <count after>" per inserted or removed row, where the
// counts are the parent's rows at the begin and at the end signal: a view must see one more
// (or one less) at the end and the old count at the begin.
class RowLog : public QObject {
public:
    explicit RowLog(QAbstractItemModel* model) : model_(model) {
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [this](const QModelIndex& parent) { before_ = model_->rowCount(parent); });
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex& parent, int first, int last) {
                    lines.push_back(line("insert", parent, first, last));
                });
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex& parent) { before_ = model_->rowCount(parent); });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex& parent, int first, int last) {
                    lines.push_back(line("remove", parent, first, last));
                });
    }
    std::vector<std::string> lines;

private:
    std::string line(const char* what, const QModelIndex& parent, int first, int last) const {
        return std::string(what) + " " + parent.data().toString().toStdString() + " " +
               std::to_string(first) + (first == last ? "" : "-" + std::to_string(last)) + " " +
               std::to_string(before_) + " -> " + std::to_string(model_->rowCount(parent));
    }
    QAbstractItemModel* model_;
    int before_ = -1;
};

// The number of modified records the scene delivers while it lives.
class ModifiedRecordCount {
public:
    explicit ModifiedRecordCount(Scene* scene) : scene_(scene) {
        scene->addChangeCallback(
            [this](Scene*, int n, const SceneChange* changes, void*) {
                for (int i = 0; i < n; ++i)
                    count += changes[i].type == SceneChangeType::modified ? 1 : 0;
            },
            this);
    }
    ~ModifiedRecordCount() { scene_->removeChangeCallback(this); }
    int count = 0;

private:
    Scene* scene_;
};

} // namespace tessarine::test
